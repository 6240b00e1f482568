// SPDX-License-Identifier: GPL-3.0-or-later
#include "widgets/spinfield.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QAction>
#include <QApplication>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QStyle>
#include <QStyleOptionToolButton>
#include <QStylePainter>
#include <QUrl>
#include <QWheelEvent>
#include <algorithm>
#include <cmath>

namespace widgets {

namespace {

constexpr int kButtonWidth = 15;
constexpr int kCaptionGap = 8;
// Held spin buttons: first repeat after 400 ms, then every 100 ms.
constexpr int kRepeatDelayMs = 400;
constexpr int kRepeatIntervalMs = 100;
const QColor kDisabledBase(0xC0, 0xC0, 0xC0);
// The style's disabled text is too light to read on silver.
const QColor kDisabledText(0x6D, 0x6D, 0x6D);

// A drag of files (from a file manager) is no number for the field: it is
// left to the widgets beneath, so a window that opens dropped files gets it
// wherever it lands.
bool carriesFiles(const QMimeData *mime) {
    if (!mime || !mime->hasUrls())
        return false;
    const QList<QUrl> urls = mime->urls();
    return std::any_of(urls.begin(), urls.end(), [](const QUrl &u) { return u.isLocalFile(); });
}

// The field as a spin box: its two buttons are its increase and decrease actions.
class SpinFieldAccessible : public QAccessibleWidget {
public:
    explicit SpinFieldAccessible(SpinField *field)
        : QAccessibleWidget(field, QAccessible::SpinBox) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Value)
            return field()->text();
        return QAccessibleWidget::text(t);
    }
    QStringList actionNames() const override {
        return QAccessibleWidget::actionNames() << QAccessibleActionInterface::increaseAction()
                                                << QAccessibleActionInterface::decreaseAction();
    }
    QString localizedActionDescription(const QString &name) const override {
        if (name == QAccessibleActionInterface::increaseAction())
            return SpinField::tr("Step up");
        if (name == QAccessibleActionInterface::decreaseAction())
            return SpinField::tr("Step down");
        return QAccessibleWidget::localizedActionDescription(name);
    }
    void doAction(const QString &name) override {
        // Like a press on a button of a disabled field: nothing.
        if (!field()->isEnabled())
            return;
        if (name == QAccessibleActionInterface::increaseAction())
            field()->stepBy(1);
        else if (name == QAccessibleActionInterface::decreaseAction())
            field()->stepBy(-1);
        else
            QAccessibleWidget::doAction(name);
    }
    QStringList keyBindingsForAction(const QString &name) const override {
        if (name == QAccessibleActionInterface::increaseAction())
            return {QKeySequence(Qt::Key_Up).toString()};
        if (name == QAccessibleActionInterface::decreaseAction())
            return {QKeySequence(Qt::Key_Down).toString()};
        return QAccessibleWidget::keyBindingsForAction(name);
    }

private:
    SpinField *field() const { return static_cast<SpinField *>(widget()); }
};

QAccessibleInterface *spinFieldAccessibleFactory(const QString &className, QObject *object) {
    if (className == QLatin1String(SpinField::staticMetaObject.className()) && object &&
        object->isWidgetType())
        return new SpinFieldAccessible(static_cast<SpinField *>(object));
    return nullptr;
}

} // namespace

SpinField::SpinField(QWidget *parent) : QWidget(parent) {
    static const bool factoryInstalled = [] {
        QAccessible::installFactory(spinFieldAccessibleFactory);
        return true;
    }();
    Q_UNUSED(factoryInstalled);
    m_edit = new QLineEdit(this);
    // Keys reach the field as keys even while an input method is active, so
    // digits are typed directly; a commit that still arrives is checked.
    m_edit->setAttribute(Qt::WA_InputMethodEnabled, false);
    // The line edit inserts drops unchecked; the filter takes them over.
    m_edit->setAcceptDrops(true);
    m_edit->installEventFilter(this);
    // The line edit reports its own edits (keys, deletions, undo, our checked
    // inserts) as edited just before the change; a change without that report
    // and not written by us comes from outside, such as an assistive tool.
    connect(m_edit, &QLineEdit::textEdited, this, [this] { m_edited = true; });
    connect(m_edit, &QLineEdit::textChanged, this, &SpinField::onEditTextChanged);

    // The buttons show the mouse over them, as the style's tool buttons do.
    setAttribute(Qt::WA_Hover);

    setFocusProxy(m_edit);
    setFocusPolicy(Qt::StrongFocus);

    m_caption = new QLabel(parent);
    m_caption->setTextFormat(Qt::PlainText);
    m_caption->setBuddy(m_edit);
    m_caption->installEventFilter(this);
    if (!parent)
        m_caption->hide();

    layoutParts();
    applyEnabledLook();
}

SpinField::~SpinField() {
    m_edit->removeEventFilter(this);
    disconnect(m_edit, nullptr, this, nullptr);
    delete m_caption.data();
}

void SpinField::setDecimals(int d) {
    m_input.decimals = std::clamp(d, 0, 15);
}

void SpinField::setCaption(const QString &caption) {
    if (m_caption)
        m_caption->setText(caption);
    setAccessibleName(caption);
    m_edit->setAccessibleName(caption);
    placeCaption();
}

QLabel *SpinField::captionLabel() const {
    return m_caption;
}

QString SpinField::caption() const {
    return m_caption ? m_caption->text() : QString();
}

double SpinField::value() const {
    return NumberInput::read(m_edit->text());
}

void SpinField::setValue(double v) {
    setText(m_input.format(v));
}

QString SpinField::text() const {
    return m_edit->text();
}

void SpinField::setText(const QString &text) {
    if (text == m_edit->text())
        return;
    const bool outer = m_programWrite;
    m_programWrite = true;
    m_edit->setText(text);
    m_programWrite = outer;
}

void SpinField::stepBy(int n) {
    setValue(value() + n * m_input.increment);
}

void SpinField::pageBy(int n) {
    setValue(value() + n * m_input.pageStep);
}

void SpinField::setVisible(bool visible) {
    QWidget::setVisible(visible);
    if (m_caption && m_caption->parentWidget())
        m_caption->setVisible(visible);
}

void SpinField::onEditTextChanged(const QString &text) {
    if (m_reverting)
        return;
    const bool fromOutside = !m_programWrite && !m_edited;
    m_edited = false;
    if (fromOutside && !m_input.couldBeTyped(m_shown, text)) {
        m_reverting = true;
        m_edit->setText(m_shown);
        m_reverting = false;
        refuse();
        return;
    }
    m_shown = text;
    // A copy: the handler may detach or replace itself while it runs.
    if (ChangeHandler h = m_onChange)
        h(this);
}

void SpinField::layoutParts() {
    const int bw = std::min(kButtonWidth, width() / 2);
    m_edit->setGeometry(0, 0, width() - bw, height());
}

QRect SpinField::buttonRect(int direction) const {
    const int bw = std::min(kButtonWidth, width() / 2);
    const int upHeight = height() / 2;
    if (direction > 0)
        return {width() - bw, 0, bw, upHeight};
    return {width() - bw, upHeight, bw, height() - upHeight};
}

QRect SpinField::upButtonRect() const {
    return buttonRect(+1);
}

QRect SpinField::downButtonRect() const {
    return buttonRect(-1);
}

int SpinField::buttonAt(const QPoint &pos) const {
    if (upButtonRect().contains(pos))
        return +1;
    if (downButtonRect().contains(pos))
        return -1;
    return 0;
}

void SpinField::initButtonOption(QStyleOptionToolButton *option, int direction) const {
    option->initFrom(this);
    // The state of a button of its own: never focused (the field's focus is
    // its line edit's), under the mouse only when the mouse is over it.
    option->state &= ~(QStyle::State_HasFocus | QStyle::State_MouseOver);
    option->rect = buttonRect(direction);
    option->pos = option->rect.topLeft() + pos();
    const int icon = style()->pixelMetric(QStyle::PM_ButtonIconSize, nullptr, this);
    option->iconSize = QSize(icon, icon);
    option->arrowType = direction > 0 ? Qt::UpArrow : Qt::DownArrow;
    option->features = QStyleOptionToolButton::Arrow | QStyleOptionToolButton::PopupDelay;
    option->toolButtonStyle = Qt::ToolButtonIconOnly;
    option->subControls = QStyle::SC_ToolButton;
    option->activeSubControls = QStyle::SC_None;
    if (m_hovered == direction) {
        option->state |= QStyle::State_MouseOver;
        option->activeSubControls = QStyle::SC_ToolButton;
    }
    if (m_down && m_pressed == direction) {
        option->state |= QStyle::State_Sunken;
        option->activeSubControls |= QStyle::SC_ToolButton;
    } else {
        option->state |= QStyle::State_Raised;
    }
}

void SpinField::paintEvent(QPaintEvent *event) {
    // The line edit's repaints reach the field too; they leave the buttons alone.
    const QRegion &dirty = event->region();
    if (!dirty.intersects(upButtonRect()) && !dirty.intersects(downButtonRect()))
        return;
    // The painter a tool button paints with (QStylePainter sets its hints).
    QStylePainter painter(this);
    for (int direction : {+1, -1}) {
        const QRect r = buttonRect(direction);
        if (!dirty.intersects(r))
            continue;
        QStyleOptionToolButton option;
        initButtonOption(&option, direction);
        painter.save();
        // A button widget's paint stops at its edges, and starts with the button roles.
        painter.setClipRect(r);
        painter.setPen(palette().color(QPalette::ButtonText));
        painter.setBackground(palette().brush(QPalette::Button));
        painter.drawComplexControl(QStyle::CC_ToolButton, option);
        painter.restore();
    }
}

void SpinField::setHovered(int direction) {
    if (direction == m_hovered)
        return;
    if (m_hovered)
        update(buttonRect(m_hovered));
    m_hovered = direction;
    if (m_hovered)
        update(buttonRect(m_hovered));
}

bool SpinField::event(QEvent *event) {
    switch (event->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        setHovered(buttonAt(static_cast<QHoverEvent *>(event)->position().toPoint()));
        return true;
    case QEvent::HoverLeave:
        setHovered(0);
        return true;
    case QEvent::Hide:
    case QEvent::WindowDeactivate:
        // The release may never reach a field that is hidden or behind another window.
        releaseButton();
        break;
    default:
        break;
    }
    return QWidget::event(event);
}

// The mouse on the buttons behaves as on an auto-repeating button: a step on
// the press, repeats while it is held over the button; moving off the button
// lets it up until the mouse comes back.
void SpinField::mousePressEvent(QMouseEvent *event) {
    const int direction = buttonAt(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !direction) {
        event->ignore();
        return;
    }
    m_pressed = direction;
    setButtonDown(true);
    stepBy(direction);
}

void SpinField::mouseMoveEvent(QMouseEvent *event) {
    if (!m_pressed || !(event->buttons() & Qt::LeftButton)) {
        event->ignore();
        return;
    }
    const bool over = buttonAt(event->position().toPoint()) == m_pressed;
    if (over != m_down) {
        setButtonDown(over);
        if (over)
            stepBy(m_pressed);
    }
}

void SpinField::mouseReleaseEvent(QMouseEvent *event) {
    if (event->button() != Qt::LeftButton || !m_pressed) {
        event->ignore();
        return;
    }
    releaseButton();
}

void SpinField::setButtonDown(bool down) {
    m_down = down;
    if (down)
        m_repeat.start(kRepeatDelayMs, this);
    else
        m_repeat.stop();
    if (m_pressed)
        update(buttonRect(m_pressed));
}

void SpinField::releaseButton() {
    if (!m_pressed)
        return;
    setButtonDown(false);
    m_pressed = 0;
}

void SpinField::timerEvent(QTimerEvent *event) {
    if (event->timerId() != m_repeat.timerId()) {
        QWidget::timerEvent(event);
        return;
    }
    m_repeat.start(kRepeatIntervalMs, this);
    if (m_down)
        stepBy(m_pressed);
}

void SpinField::placeCaption() {
    if (!m_caption || m_caption->parentWidget() != parentWidget() || !parentWidget())
        return;
    // Measured here rather than by adjustSize(): the label's size hint lags a font change.
    // The field moves and resizes while the window is built; the caption is measured once.
    if (m_captionMeasured.text != m_caption->text() ||
        m_captionMeasured.font != m_caption->font()) {
        const QFontMetrics fm(m_caption->font());
        m_captionMeasured = {m_caption->text(), m_caption->font(),
                             QSize(fm.horizontalAdvance(m_caption->text()) + 2, fm.height())};
    }
    const QSize size = m_captionMeasured.size;
    const QRect box = geometry();
    m_caption->setGeometry(box.right() + 1 + kCaptionGap,
                           box.top() + (box.height() - size.height()) / 2, size.width(),
                           size.height());
}

void SpinField::applyEnabledLook() {
    if (isEnabled()) {
        m_edit->setPalette(QPalette());
    } else {
        QPalette p = m_edit->palette();
        p.setColor(QPalette::Base, kDisabledBase);
        p.setColor(QPalette::Disabled, QPalette::Text, kDisabledText);
        m_edit->setPalette(p);
    }
    if (m_caption)
        m_caption->setEnabled(isEnabled());
}

void SpinField::changeEvent(QEvent *event) {
    switch (event->type()) {
    case QEvent::EnabledChange:
        // A disabled field takes no mouse: a held button lets go.
        if (!isEnabled())
            releaseButton();
        applyEnabledLook();
        break;
    case QEvent::ParentChange:
        if (m_caption && m_caption->parentWidget() != parentWidget()) {
            m_caption->setParent(parentWidget());
            m_caption->setVisible(parentWidget() && !isHidden());
            placeCaption();
        }
        break;
    default:
        break;
    }
    QWidget::changeEvent(event);
}

void SpinField::moveEvent(QMoveEvent *event) {
    QWidget::moveEvent(event);
    placeCaption();
}

void SpinField::resizeEvent(QResizeEvent *event) {
    QWidget::resizeEvent(event);
    layoutParts();
    placeCaption();
}

void SpinField::wheelEvent(QWheelEvent *event) {
    handleWheel(event);
}

void SpinField::handleWheel(QWheelEvent *event) {
    event->accept();
    if (!isEnabled())
        return;
    const int notches = m_wheel.take(event->angleDelta().y());
    // One step at a time: each step reads what the previous one wrote.
    for (int i = 0; i < std::abs(notches); ++i)
        stepBy(notches > 0 ? 1 : -1);
}

bool SpinField::eventFilter(QObject *watched, QEvent *event) {
    if (watched != m_edit) {
        // The caption; compared only for this event, as it may be in its destructor.
        if (event->type() == QEvent::FontChange && watched == m_caption.data())
            placeCaption();
        return false;
    }
    switch (event->type()) {
    case QEvent::Wheel:
        // Handled here too: a wheel event sent by a program is not passed on to the parent.
        handleWheel(static_cast<QWheelEvent *>(event));
        return true;
    case QEvent::KeyPress:
        return handleKey(static_cast<QKeyEvent *>(event));
    case QEvent::FocusOut: {
        // A menu popping up or the window losing activation (another program, or the
        // window being closed and destroyed) leaves the focus in the field.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
            !m_edit->text().isEmpty())
            setValue(value());
        return false;
    }
    case QEvent::ContextMenu:
        showContextMenu(static_cast<QContextMenuEvent *>(event)->globalPos());
        return true;
    case QEvent::DragEnter:
        if (!carriesFiles(static_cast<QDragEnterEvent *>(event)->mimeData()))
            return false;
        // Ignored, the enter goes on to the parents; the one that takes it gets the drop.
        event->ignore();
        return true;
    case QEvent::Drop:
        handleDrop(static_cast<QDropEvent *>(event));
        return true;
    case QEvent::InputMethod:
        return handleInputMethod(static_cast<QInputMethodEvent *>(event));
    case QEvent::MouseButtonRelease:
        if (static_cast<QMouseEvent *>(event)->button() == Qt::MiddleButton) {
            if (QGuiApplication::clipboard()->supportsSelection())
                pasteChecked(QClipboard::Selection);
            return true;
        }
        return false;
    default:
        return false;
    }
}

bool SpinField::handleKey(QKeyEvent *ke) {
    if (const std::optional<double> step = m_input.keyStep(ke->key())) {
        setValue(value() + *step);
        return true;
    }
    if (ke->matches(QKeySequence::Paste)) {
        pasteChecked(QClipboard::Clipboard);
        return true;
    }
    // Editing keys and the line edit's shortcuts (select all, copy, cut, undo, ...).
    if (!NumberInput::insertsText(ke))
        return false;
    if (NumberInput::isChord(ke)) {
        // Passed up unhandled: a chord types nothing into a number.
        ke->ignore();
        return true;
    }
    const bool keypad = ke->modifiers() & Qt::KeypadModifier;
    if (!typeText(ke->text(), keypad))
        refuse();
    return true;
}

bool SpinField::typeText(const QString &text, bool keypad) {
    bool allTaken = true;
    for (const NumberInput::Typed &t : m_input.typed(text, keypad)) {
        switch (t.typing) {
        case NumberInput::Typing::Insert:
            allTaken = tryInsert(t.text) && allTaken;
            break;
        case NumberInput::Typing::ToggleMinus:
            toggleMinus();
            break;
        case NumberInput::Typing::Ignore:
            break;
        case NumberInput::Typing::Refuse:
            allTaken = false;
            break;
        }
    }
    return allTaken;
}

bool SpinField::acceptsInsert(const QString &s) const {
    QString rest = m_edit->text();
    int pos = m_edit->cursorPosition();
    if (m_edit->hasSelectedText()) {
        pos = m_edit->selectionStart();
        rest.remove(pos, m_edit->selectedText().size());
    }
    return m_input.acceptsInsert(rest, pos, s);
}

bool SpinField::tryInsert(const QString &s) {
    if (!acceptsInsert(s))
        return false;
    m_edit->insert(s);
    return true;
}

bool SpinField::insertPasted(QString s) {
    s = NumberInput::pasted(s);
    if (s.isEmpty())
        return true;
    return tryInsert(s);
}

void SpinField::pasteChecked(QClipboard::Mode mode) {
    if (m_edit->isReadOnly())
        return;
    if (!insertPasted(QGuiApplication::clipboard()->text(mode)))
        refuse();
}

void SpinField::handleDrop(QDropEvent *drop) {
    const QMimeData *mime = drop->mimeData();
    // Hides the drop caret the line edit showed while the drag moved over it.
    QDragLeaveEvent leave;
    QCoreApplication::sendEvent(m_edit, &leave);
    if (m_edit->isReadOnly() || !mime || !mime->hasText() || carriesFiles(mime)) {
        drop->ignore();
        return;
    }
    m_edit->setCursorPosition(m_edit->cursorPositionAt(drop->position().toPoint()));
    if (!insertPasted(mime->text())) {
        drop->ignore();
        refuse();
        return;
    }
    // A copy: a number dragged from another field stays there.
    if (drop->possibleActions() & Qt::CopyAction) {
        drop->setDropAction(Qt::CopyAction);
        drop->accept();
    } else {
        drop->acceptProposedAction();
    }
}

bool SpinField::handleInputMethod(QInputMethodEvent *ime) {
    if (ime->commitString().isEmpty())
        return false; // composing, or deleting around the cursor as a key could
    // The rest of the event (composition, deletion) goes to the line edit;
    // the committed text is typed.
    QInputMethodEvent rest(ime->preeditString(), ime->attributes());
    rest.setCommitString(QString(), ime->replacementStart(), ime->replacementLength());
    QCoreApplication::sendEvent(m_edit, &rest);
    if (!typeText(ime->commitString(), false))
        refuse();
    ime->accept();
    return true;
}

void SpinField::toggleMinus() {
    const bool hadSelection = m_edit->hasSelectedText();
    const int cursor = m_edit->cursorPosition();
    const int selStart = m_edit->selectionStart();
    int selLength = int(m_edit->selectedText().size());
    const bool backward = hadSelection && cursor == selStart;

    int shift = 0;
    if (m_edit->text().startsWith(QLatin1Char('-'))) {
        m_edit->setSelection(0, 1);
        m_edit->del();
        shift = -1;
    } else {
        m_edit->setCursorPosition(0);
        m_edit->insert(QStringLiteral("-"));
        shift = 1;
    }
    if (hadSelection) {
        // The minus may have been part of the selection: keep it within the new text.
        const int start = std::max(0, selStart + shift);
        selLength = std::min(selLength, int(m_edit->text().size()) - start);
        if (backward)
            m_edit->setSelection(start + selLength, -selLength);
        else
            m_edit->setSelection(start, selLength);
    } else {
        m_edit->setCursorPosition(std::max(0, cursor + shift));
    }
}

void SpinField::showContextMenu(const QPoint &globalPos) {
    QMenu *menu = m_edit->createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    // Qt 6.4 names no action of this menu; the paste entry is known by its text.
    const QString pasteText = QLineEdit::tr("&Paste");
    for (QAction *a : menu->actions()) {
        if (a->objectName() == QLatin1String("edit-paste") || a->text().startsWith(pasteText)) {
            a->setObjectName(QStringLiteral("edit-paste"));
            disconnect(a, &QAction::triggered, nullptr, nullptr);
            connect(a, &QAction::triggered, this, [this] { pasteChecked(QClipboard::Clipboard); });
        }
        // The Unicode control-character menu inserts unchecked; a number needs none of them.
        if (a->menu())
            menu->removeAction(a);
    }
    const QList<QAction *> left = menu->actions();
    if (!left.isEmpty() && left.last()->isSeparator())
        menu->removeAction(left.last());
    menu->popup(globalPos);
}

void SpinField::refuse() {
    QApplication::beep();
    emit inputRefused();
}

} // namespace widgets
