// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/frmChain.h"

#include "app/errorbox.h"
#include "app/frmMain.h"
#include "budgetchart/budgetchart.h"
#include "calc/levelbudget.h"
#include "calc/numfmt.h"
#include "widgets/spinfield.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <algorithm>

namespace app {

namespace {

// Two columns of fields, the preamp's at the left; each field 64 x 21 with
// its caption to the right, one row every 23 pixels.
constexpr int kLeftColumn = 8;
// Preamp fields take the left column; the rest of the chain takes the right.
constexpr int kRightColumn = 260;
constexpr int kFirstRow = 8;
constexpr int kRowStep = 23;
constexpr int kFieldWidth = 64;
constexpr int kFieldHeight = 21;
constexpr int kWidth = 520;
// The window is as tall as the rows plus this plus 50, which covers the status line (4 above it,
// 42 tall, 4 below).
constexpr int kFiguresHeight = 330;

// A refused field's background.
const QColor kRefused(0xFF, 0xC0, 0xC0);

// A design with its own unit text uses it; one with an empty unit follows the target's unit, which
// depends on the microphone kind and the last chain taken.
QString unitOf(const calc::ChainInputDesign &d, calc::MicKind kind,
               const calc::ChainInputs &chain) {
    if (*d.unit)
        return QLatin1String(d.unit);
    return calc::unitName(calc::targetUnit(kind, chain));
}

// As the text report writes a figure: one decimal and its unit, "-" where absent.
QString figureText(const std::optional<double> &v, const char *unit) {
    if (!v)
        return QStringLiteral("-");
    // Rounded half away from zero to one decimal before formatting, so -3.25 shows as "-3.3".
    return calc::numfmt::oneDecimal(calc::numfmt::roundHalfAway(*v, 1)) + QLatin1Char(' ') +
           QLatin1String(unit);
}

} // namespace

// budgetChanged runs the first check, so the enabled fields, status line and figures hold from the
// start.
TfmChain::TfmChain(TfmMain *owner) : QDialog(owner), m_owner(owner) {
    setModal(false);
    setObjectName(QStringLiteral("fmChain"));
    setWindowTitle(QStringLiteral("Preamp and Converter"));
    setFont(owner->font());
    build();
    budgetChanged();
}

TfmChain::~TfmChain() = default;

// Fields are made in the row order of chainInputDesigns(), so m_fields[i] belongs to designs[i];
// field(), showCaptions, setChain, edited and budgetChanged all rely on that index match.
void TfmChain::build() {
    const auto designs = calc::chainInputDesigns();
    int leftRow = 0;
    int rightRow = 0;
    for (const calc::ChainInputDesign &d : designs) {
        auto *f = new widgets::SpinField(this);
        f->setObjectName(QStringLiteral("se_") + QLatin1String(d.option));
        f->setDecimals(d.decimals);
        // Fields with decimals step by 0.1 and page by 1; whole-number fields step by 1 and page
        // by 10.
        f->setIncrement(d.decimals > 0 ? 0.1 : 1);
        f->setPageStep(d.decimals > 0 ? 1 : 10);
        f->setSigned(d.range.low < 0);
        const bool left = d.part == calc::ChainPart::Preamp;
        // The counter of the column this field goes into, so each column stacks its own rows.
        int &row = left ? leftRow : rightRow;
        f->setGeometry(left ? kLeftColumn : kRightColumn, kFirstRow + row * kRowStep, kFieldWidth,
                       kFieldHeight);
        ++row;
        f->setOnChange([this](QObject *) { runGuarded([this] { edited(); }); });
        m_fields.push_back(f);
        // The weighting box takes a row of its own in the left column, pushing any later preamp
        // field one row down.
        if (d.input == calc::ChainInput::PreampEin) {
            // The EIN's weighting stands right under it.
            cbEinWeighting = new QComboBox(this);
            cbEinWeighting->setObjectName(QStringLiteral("cbEinWeighting"));
            cbEinWeighting->addItems({QStringLiteral("A-weighted"), QStringLiteral("flat")});
            cbEinWeighting->setAccessibleName(QStringLiteral("EIN weighting"));
            cbEinWeighting->setGeometry(kLeftColumn, kFirstRow + row * kRowStep, 90, kFieldHeight);
            ++row;
            connect(cbEinWeighting, &QComboBox::currentIndexChanged, this, [this] {
                // While setChain fills the fields, changing the index must not start a check;
                // setChain runs one once it is done.
                if (!m_filling)
                    runGuarded([this] { edited(); });
            });
        }
    }
    // The first free pixel under the taller column, plus 6: five left rows and three right give 8
    // + 5 * 23 + 6 = 129.
    const int below = kFirstRow + std::max(leftRow, rightRow) * kRowStep + 6;
    btnSetGain = new QPushButton(QStringLiteral("Set gain"), this);
    btnSetGain->setObjectName(QStringLiteral("btnSetGain"));
    btnSetGain->setAccessibleName(btnSetGain->text());
    btnSetGain->setGeometry(kRightColumn, below - kRowStep * 2 + 2, 80, 22);
    btnClear = new QPushButton(QStringLiteral("Clear"), this);
    btnClear->setObjectName(QStringLiteral("btnClear"));
    btnClear->setAccessibleName(btnClear->text());
    btnClear->setGeometry(kRightColumn + 88, below - kRowStep * 2 + 2, 80, 22);
    // Enter in a field is no press of a button.
    for (QPushButton *b : {btnSetGain, btnClear}) {
        b->setAutoDefault(false);
        b->setDefault(false);
    }
    connect(btnSetGain, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnSetGainClick(); }); });
    connect(btnClear, &QPushButton::clicked, this,
            [this] { runGuarded([this] { btnClearClick(); }); });

    memFigures = new QPlainTextEdit(this);
    memFigures->setObjectName(QStringLiteral("memFigures"));
    memFigures->setAccessibleName(QStringLiteral("Matching figures"));
    memFigures->setReadOnly(true);
    memFigures->setLineWrapMode(QPlainTextEdit::NoWrap);
    // A fixed-pitch face keeps the value column in showFigures aligned after its padded captions.
    memFigures->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    memFigures->setGeometry(kLeftColumn, below, kWidth - 2 * kLeftColumn, kFiguresHeight);

    lblChainStatus = new QLabel(this);
    lblChainStatus->setObjectName(QStringLiteral("lblChainStatus"));
    // Read out as its text, as the main window's status line is.
    lblChainStatus->setAccessibleDescription(QStringLiteral("Chain status"));
    lblChainStatus->setWordWrap(true);
    // A check message is shown as typed, never read as markup.
    lblChainStatus->setTextFormat(Qt::PlainText);
    lblChainStatus->setGeometry(kLeftColumn, below + kFiguresHeight + 4, kWidth - 2 * kLeftColumn,
                                42);
    setFixedSize(kWidth, below + kFiguresHeight + 50);
    showCaptions();
}

// Linear search of the design rows; an input with no row gives nullptr, and mark(nullptr) then
// only clears the mark.
widgets::SpinField *TfmChain::field(calc::ChainInput input) const {
    const auto designs = calc::chainInputDesigns();
    for (size_t i = 0; i < designs.size(); ++i)
        if (designs[i].input == input)
            return m_fields[i];
    return nullptr;
}

// Read from the owner's budget at each call, so it follows the microphone kind as it changes.
calc::MicKind TfmChain::kind() const {
    return m_owner->budget().kind();
}

// Units come from the last taken chain, so a refused edit leaves them as they were; a caption is
// only set when its text differs.
void TfmChain::showCaptions() {
    const auto designs = calc::chainInputDesigns();
    for (size_t i = 0; i < designs.size(); ++i) {
        const QString caption = QLatin1String(designs[i].caption) + QStringLiteral(" in ") +
                                unitOf(designs[i], kind(), m_taken);
        if (m_fields[i]->caption() != caption)
            m_fields[i]->setCaption(caption);
    }
}

void TfmChain::setChain(const calc::ChainInputs &chain) {
    // Each setText below fires the field's change handler, which reaches edited; m_filling makes
    // edited return at once, so the whole chain is checked just once, at the end.
    m_filling = true;
    const auto designs = calc::chainInputDesigns();
    for (size_t i = 0; i < designs.size(); ++i) {
        const std::optional<double> v = calc::chainValue(chain, designs[i].input);
        // The source resistor's default is "not given".
        const bool shown = v && !(designs[i].input == calc::ChainInput::EinSource &&
                                  *v == calc::chainnoise::kEinSourceOhms);
        // The source resistor at its default value shows empty, as if not given, just as
        // rememberChain leaves it out of the settings.
        m_fields[i]->setText(shown ? calc::numfmt::general(*v) : QString());
    }
    // Index 0 is A-weighted and 1 is flat, the same mapping edited reads back.
    cbEinWeighting->setCurrentIndex(chain.einWeighting == calc::chainnoise::Weighting::A ? 0 : 1);
    m_filling = false;
    edited();
}

void TfmChain::edited() {
    if (m_filling)
        return;
    // The chain is rebuilt from the fields on every call; nothing is carried over from the last
    // one.
    calc::ChainInputs chain;
    chain.einWeighting = cbEinWeighting->currentIndex() == 1 ? calc::chainnoise::Weighting::Flat
                                                             : calc::chainnoise::Weighting::A;
    const auto designs = calc::chainInputDesigns();
    std::optional<calc::ChainProblem> problem;
    for (size_t i = 0; i < designs.size(); ++i) {
        const QString text = m_fields[i]->text();
        double v = 0;
        // Empty, or a number not yet typed out ("-"): not given.
        if (text.isEmpty() || !calc::numfmt::parse(text, v))
            continue;
        // Only the first refused value counts, so with several, the topmost in row order is the
        // one marked; every parsed value still goes into the chain.
        if (!problem)
            problem = calc::checkChainValue(designs[i].input, v, calc::numfmt::general(v));
        calc::setChainValue(chain, designs[i].input, v);
    }
    // The whole-chain check runs only once every single value has passed its own.
    if (!problem)
        problem = calc::checkChain(chain, kind());
    if (problem) {
        mark(field(problem->input));
        lblChainStatus->setText(problem->message);
    } else {
        mark(nullptr);
        lblChainStatus->clear();
        // A taken chain equal to the last one is not passed on, so the main window does not redraw
        // or restart its settings timer.
        if (chain != m_taken) {
            m_taken = chain;
            if (onChainTaken)
                onChainTaken(m_taken);
        }
    }
    // Captions and figures are refreshed on refusal too, from the last taken chain.
    showCaptions();
    showFigures();
}

// At most one field is marked at a time; marking the same field again changes nothing.
void TfmChain::mark(widgets::SpinField *f) {
    if (m_marked == f)
        return;
    if (m_marked) {
        // A default-constructed palette returns the line edit to its normal colours.
        m_marked->lineEdit()->setPalette(QPalette());
        m_marked->setProperty("refused", false);
    }
    m_marked = f;
    if (f) {
        QPalette p = f->lineEdit()->palette();
        p.setColor(QPalette::Base, kRefused);
        f->lineEdit()->setPalette(p);
        f->setProperty("refused", true);
    }
}

void TfmChain::budgetChanged() {
    // A digital microphone has no preamp, no converter of its own and no
    // impedance a noise could come from.
    const bool digital = kind() == calc::MicKind::Digital;
    const auto designs = calc::chainInputDesigns();
    for (size_t i = 0; i < designs.size(); ++i)
        m_fields[i]->setEnabled(!(digital && designs[i].analogOnly));
    cbEinWeighting->setEnabled(!digital);
    // The kind may have made a chain taken before refused, or the other way.
    edited();
}

void TfmChain::showFigures() {
    const calc::LevelBudget &budget = m_owner->budget();
    // Figures use the budget with every field given and the last taken chain, never a refused one.
    const calc::MicLevels mic = calc::micLevels(budget, budgetchart::everyFieldGiven());
    const calc::MatchingFigures f = calc::matchingFigures(mic, m_taken);
    const calc::MatchingFindings found = calc::matchingFindings(f, mic, m_taken);
    std::vector<std::pair<QString, QString>> lines;
    const std::optional<double> target = calc::targetLevel(kind(), m_taken);
    lines.emplace_back(QStringLiteral("Target"),
                       target && kind() != calc::MicKind::None
                           ? calc::numfmt::oneDecimal(*target) + QLatin1Char(' ') +
                                 calc::unitName(calc::targetUnit(kind(), m_taken))
                           : QStringLiteral("-"));
    for (const calc::MatchingFigureInfo &info : calc::kMatchingFigureInfo)
        lines.emplace_back(QLatin1String(info.caption), figureText(f.*info.figure, info.unit));
    for (const calc::NamedFigureInfo &info : calc::kNamedFigureInfo)
        lines.emplace_back(QLatin1String(info.caption),
                           calc::namedFigure(f, info.figure).value_or(QStringLiteral("-")));
    lines.emplace_back(QStringLiteral("Problems"), calc::problemsLine(found));
    lines.emplace_back(QStringLiteral("Notes"), found.notes.isEmpty()
                                                    ? QStringLiteral("-")
                                                    : found.notes.join(QStringLiteral("; ")));
    // Every caption is padded to the longest one plus two: with "Problems" (8) the longest, each
    // value starts at column 10.
    qsizetype width = 0;
    for (const auto &line : lines)
        width = std::max(width, line.first.size());
    QString text;
    for (const auto &[caption, value] : lines)
        text += caption.leftJustified(width + 2) + value + QLatin1Char('\n');
    // Drops the newline after the last line.
    text.chop(1);
    // Replacing the text only when it differs keeps the view's scroll position through edits that
    // change no figure.
    if (memFigures->toPlainText() != text)
        memFigures->setPlainText(text);
}

void TfmChain::btnSetGainClick() {
    // The gain the chain needs, not the one the gain field gives.
    calc::Given given = budgetchart::everyFieldGiven();
    // The gain field is left out, so the figures give the gain the chain needs, not the gain
    // already entered.
    given.gain = false;
    const calc::MatchingFigures f =
        calc::matchingFigures(calc::micLevels(m_owner->budget(), given), m_taken);
    if (!f.gain_used_db) {
        // The message stays until the next check rewrites or clears the status line.
        lblChainStatus->setText(QStringLiteral(
            "No gain to set: the microphone needs a sensitivity and a source level"));
        return;
    }
    m_owner->setGainField(
        calc::shownFigure(&calc::MatchingFigures::gain_used_db, *f.gain_used_db).value);
}

void TfmChain::btnClearClick() {
    // Every field is emptied and the chain checked again; a taken empty chain makes ShowChain drop
    // its chain, because nothing is given.
    setChain({});
}

} // namespace app
