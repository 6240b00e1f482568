// SPDX-License-Identifier: GPL-3.0-or-later
// The bar meter, the rich-text status label and controls bound to actions.
#include "widgets/actionbinding.h"
#include "widgets/levelmeter.h"
#include "widgets/richlabel.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QAction>
#include <QCheckBox>
#include <QImage>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

using namespace widgets;

namespace {

// The meter starts at -20, and setPosition clamps into its range: -134 shows as -80 and 25 as 20,
// while -60 and both ends, -80 and 20, pass unchanged.
TEST(LevelMeter, PositionIsHeldInsideTheRange) {
    LevelMeter meter;
    EXPECT_EQ(meter.position(), -20);
    struct {
        int set, shown;
    } cases[] = {{-134, -80}, {25, 20}, {-60, -60}, {-80, -80}, {20, 20}};
    for (const auto &c : cases) {
        meter.setPosition(c.set);
        EXPECT_EQ(meter.position(), c.shown) << c.set;
    }
    // Narrowing the range to 0..10 also re-clamps the stored position, pulling the last value 20
    // down to the new maximum 10.
    meter.setRange(0, 10);
    EXPECT_EQ(meter.position(), 10);
    // After the bounds are reordered, the position 10 still lies inside -10..10, so the accessible
    // value read below stays 10.
    meter.setRange(10, -10); // reversed: put in order
    EXPECT_EQ(meter.minimum(), -10);
    EXPECT_EQ(meter.maximum(), 10);

    // The meter's accessible interface carries a value interface whose current value follows
    // position().
    QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(&meter);
    ASSERT_NE(acc, nullptr);
    ASSERT_NE(acc->valueInterface(), nullptr);
    EXPECT_EQ(acc->valueInterface()->currentValue().toInt(), 10);
}

// The meter is grabbed off screen at 193x25 and its pixels are sampled on row y=12, the middle of
// its height, to check the fill colours and the border.
TEST(LevelMeter, BarShowsItsPartOfTheNavyToAquaGradient) {
    LevelMeter meter;
    meter.resize(193, 25);
    const int y = 12;

    // At the maximum the whole bar is filled. At x=7 it must be near navy: red and green under 20,
    // blue within 12 of 128. At x=185 it must be near aqua: green and blue above 235.
    meter.setPosition(20); // full bar
    QImage full = meter.grab().toImage();
    const QColor left = full.pixelColor(7, y);
    const QColor right = full.pixelColor(185, y);
    EXPECT_LT(left.red(), 20);
    EXPECT_LT(left.green(), 20);
    EXPECT_NEAR(left.blue(), 0x80, 12);
    EXPECT_GT(right.green(), 235);
    EXPECT_GT(right.blue(), 235);
    EXPECT_EQ(full.pixelColor(3, y), QColor(Qt::black)); // the 5 px border
    // Row 3 lies inside the top border band, so it stays black even over the filled middle of the
    // bar.
    EXPECT_EQ(full.pixelColor(100, 3), QColor(Qt::black));

    meter.setPosition(-30); // half way: the fill ends in the gradient's middle
    QImage half = meter.grab().toImage();
    // -30 sits halfway through -80..20, 50 of 100 units, so fillRect must be half of barRect's
    // width within 1 px. Its last column must be a mid green, between 100 and 160.
    const QRect fill = meter.fillRect();
    EXPECT_NEAR(fill.width(), meter.barRect().width() / 2, 1);
    const QColor end = half.pixelColor(fill.right(), y);
    EXPECT_GT(end.green(), 100);
    EXPECT_LT(end.green(), 160);
    // Three pixels past the end of the fill, the empty part of the bar is black.
    EXPECT_EQ(half.pixelColor(fill.right() + 3, y), QColor(Qt::black));
    EXPECT_EQ(half.pixelColor(7, y), left); // same colours, not a squeezed gradient

    // At the minimum nothing is filled, so even the bar's leftmost sampled pixel is black.
    meter.setPosition(-80);
    EXPECT_EQ(meter.grab().toImage().pixelColor(7, y), QColor(Qt::black));
}

// The status line both RichLabel tests feed in: a centred HTML paragraph whose figures sit inside
// FONT colour tags.
const char *const kStatusLine =
    "<P align=\"center\">[Dyn : <FONT color=\"#FFFF80\">0 dB</FONT> ; SNR : <FONT "
    "color=\"#FFFF80\">0 dB</FONT>] - At <FONT color=\"#FFFF80\">74 dBSPL (0.100237 Pa)</FONT>, "
    "Mic out = <FONT color=\"#FFFF80\">793.052 uV / -60 dBu / -62 dBV</FONT> ; Amp out = <FONT "
    "color=\"#FFFF80\">0.0 V / -40 dBu / -42 dBV</FONT></P>";

// RichLabel presents itself as StaticText. Both plainText() and the accessible name are the markup
// with every tag stripped, and clearLines empties both to a null QString.
TEST(RichLabel, PlainTextAndAccessibleNameFollowTheLines) {
    RichLabel label;
    QAccessibleInterface *acc = QAccessible::queryAccessibleInterface(&label);
    ASSERT_NE(acc, nullptr);
    EXPECT_EQ(acc->role(), QAccessible::StaticText);
    label.addLine(QString::fromUtf8(kStatusLine));
    const QString expected = QStringLiteral(
        "[Dyn : 0 dB ; SNR : 0 dB] - At 74 dBSPL (0.100237 Pa), Mic out = 793.052 uV / -60 dBu "
        "/ -62 dBV ; Amp out = 0.0 V / -40 dBu / -42 dBV");
    EXPECT_EQ(label.plainText(), expected);
    EXPECT_EQ(acc->text(QAccessible::Name), expected);
    label.clearLines();
    EXPECT_EQ(label.plainText(), QString());
    EXPECT_EQ(acc->text(QAccessible::Name), QString());
}

// Draws the status line on black, like the window's bottom strip.
TEST(RichLabel, DrawsCentredInSilverWithColouredFigures) {
    // The label is drawn onto a black strip with autofill on, so every non-black pixel in the grab
    // is ink from the label.
    QWidget strip;
    strip.resize(783, 25);
    QPalette black = strip.palette();
    black.setColor(QPalette::Window, Qt::black);
    strip.setPalette(black);
    strip.setAutoFillBackground(true);
    auto *label = new RichLabel(&strip);
    label->setGeometry(strip.rect());
    QPalette silver = label->palette();
    // Silver window text puts the untagged words in one colour class and the FONT-coloured figures
    // in another.
    silver.setColor(QPalette::WindowText, QColor(0xC0, 0xC0, 0xC0));
    label->setPalette(silver);
    label->setFont(QFont(QStringLiteral("DejaVu Sans"), 8));
    label->addLine(QString::fromUtf8(kStatusLine));
    const QImage img = strip.grab().toImage();

    // Each non-black pixel counts as yellow when red and green exceed 150 and blue is below three
    // quarters of red. It counts as silver when red exceeds 150 and red and blue differ by under
    // 12. ink grows to the bounding box of all non-black pixels.
    int silverPixels = 0, yellowPixels = 0;
    QRect ink;
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            if (c == QColor(Qt::black))
                continue;
            ink |= QRect(x, y, 1, 1);
            if (c.red() > 150 && c.green() > 150 && c.blue() < c.red() * 3 / 4)
                ++yellowPixels;
            else if (c.red() > 150 && qAbs(c.red() - c.blue()) < 12)
                ++silverPixels;
        }
    EXPECT_GT(silverPixels, 20);
    EXPECT_GT(yellowPixels, 20);
    ASSERT_FALSE(ink.isEmpty());
    // Centred means the top and bottom margins of the ink differ by at most 4 px, and the left and
    // right margins by at most 6 px.
    EXPECT_NEAR(ink.top(), img.height() - 1 - ink.bottom(), 4);
    EXPECT_NEAR(ink.left(), img.width() - 1 - ink.right(), 6);

    // A new width and a new font lay the same line out again, still centred.
    strip.resize(1100, 25);
    // The width and the font change after the first paint. The wider ink box at 9 pt, still
    // centred within 6 px, shows that the line was laid out again.
    label->setGeometry(strip.rect());
    label->setFont(QFont(QStringLiteral("DejaVu Sans"), 9));
    const QImage wider = strip.grab().toImage();
    QRect widerInk;
    for (int y = 0; y < wider.height(); ++y)
        for (int x = 0; x < wider.width(); ++x)
            if (wider.pixelColor(x, y) != QColor(Qt::black))
                widerInk |= QRect(x, y, 1, 1);
    ASSERT_FALSE(widerInk.isEmpty());
    EXPECT_GT(widerInk.width(), ink.width());
    EXPECT_NEAR(widerInk.left(), wider.width() - 1 - widerInk.right(), 6);
}

// bindToAction copies the action's text into the button's text and accessible name, and its
// enabled state into the button's. Later changes to the action keep reaching the button.
TEST(ActionBinding, ButtonFollowsTheActionAndTriggersIt) {
    QWidget window;
    QAction action(QStringLiteral("Open..."), &window);
    action.setEnabled(false);
    auto *button = new QPushButton(&window);
    bindToAction(button, &action);
    window.show();
    EXPECT_EQ(button->text(), QStringLiteral("Open..."));
    EXPECT_EQ(button->accessibleName(), QStringLiteral("Open..."));
    EXPECT_FALSE(button->isEnabled());

    // While the action is disabled the bound button is disabled too, so a click triggers nothing.
    QSignalSpy triggered(&action, &QAction::triggered);
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 0);

    // Changes made after binding take effect at once; the click now triggers the action exactly
    // once.
    action.setEnabled(true);
    action.setText(QStringLiteral("Save as..."));
    EXPECT_TRUE(button->isEnabled());
    EXPECT_EQ(button->text(), QStringLiteral("Save as..."));
    QTest::mouseClick(button, Qt::LeftButton);
    EXPECT_EQ(triggered.count(), 1);
}

// A bound check box forwards its click to the action but never shows a check, even when
// setChecked(true) is called directly. It also follows the action's enabled state.
TEST(ActionBinding, CheckBoxTriggersButNeverShowsChecked) {
    QWidget window;
    QAction action(QStringLiteral("Show Pain Threshold (120 dBSPL)"), &window);
    auto *box = new QCheckBox(&window);
    box->resize(190, 17);
    bindToAction(box, &action);
    window.show();
    QSignalSpy triggered(&action, &QAction::triggered);
    QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(triggered.count(), 1);
    EXPECT_FALSE(box->isChecked());
    box->setChecked(true);
    EXPECT_FALSE(box->isChecked());
    action.setEnabled(false);
    EXPECT_FALSE(box->isEnabled());
}

// Two RadioButtons share one parent, with analog checked first. Each records the sender its click
// handler receives. The window must be active so that the arrow key below reaches the focused
// button.
class RadioButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        window = std::make_unique<QWidget>();
        analog = new RadioButton(QStringLiteral("Analog mic"), window.get());
        digital = new RadioButton(QStringLiteral("Digital mic"), window.get());
        analog->setGeometry(0, 0, 100, 17);
        digital->setGeometry(0, 20, 100, 17);
        analog->setChecked(true);
        for (RadioButton *rb : {analog, digital})
            rb->setOnClick([this](QObject *sender) { senders.push_back(sender); });
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    std::vector<QObject *> senders;
    std::unique_ptr<QWidget> window;
    RadioButton *analog = nullptr;
    RadioButton *digital = nullptr;
};

// The handler runs only for the button that becomes checked, whether by a click, an arrow key or
// setChecked from code. A click on the already checked button adds nothing.
TEST_F(RadioButtonTest, ClickFiresWhenABecomesChecked) {
    QTest::mouseClick(digital, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(senders, std::vector<QObject *>{digital}); // clearing analog fires nothing
    QTest::mouseClick(digital, Qt::LeftButton, {}, QPoint(5, 8));
    EXPECT_EQ(senders.size(), 1u); // already checked

    digital->setFocus();
    // Up moves the check from digital to analog, so analog's handler runs.
    QTest::keyClick(digital, Qt::Key_Up);
    EXPECT_TRUE(analog->isChecked());
    EXPECT_EQ(senders, (std::vector<QObject *>{digital, analog}));

    // digital was unchecked by the arrow key, so this call checks it again and its handler runs a
    // second time.
    digital->setChecked(true); // by the program
    EXPECT_EQ(senders.back(), digital);
}

// Passing nullptr removes the handler, so checking digital afterwards records nothing.
TEST_F(RadioButtonTest, DetachedHandlerRunsNothing) {
    digital->setOnClick(nullptr);
    digital->setChecked(true);
    EXPECT_TRUE(senders.empty());
}

} // namespace
