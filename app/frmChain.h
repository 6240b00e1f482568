// SPDX-License-Identifier: GPL-3.0-or-later
#pragma once
/*
 * The Preamp and Converter window: the chain after the microphone, edited
 * live. A non-modal window of the main window's own (Escape closes it, the
 * Display menu opens it again), made only in chain mode.
 *
 * Each field is one row of calc/chain.h (its option's range, caption and
 * unit); an empty field is an input not given. Every edit checks the whole
 * chain with calc's one check: a chain it takes goes to the main window at
 * once (chart lines, answer line) and the figures below the fields follow;
 * a chain it refuses leaves the field marked and the message in this
 * window's status line, and the main window keeps the last chain taken.
 */
#include "calc/chain.h"
#include "calc/matching.h"

#include <QDialog>
#include <functional>
#include <vector>

class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;

namespace widgets {
class SpinField;
} // namespace widgets

namespace app {

class TfmMain;

class TfmChain : public QDialog {
    Q_OBJECT
public:
    explicit TfmChain(TfmMain *owner);
    ~TfmChain() override;

    // Puts `chain` into the fields, as if typed, and takes it if the check does.
    void setChain(const calc::ChainInputs &chain);
    // The last chain the check took: what the main window draws.
    const calc::ChainInputs &chain() const { return m_taken; }
    // The main window's budget changed: the figures, the enabled fields and
    // the check follow (a digital microphone has no preamp).
    void budgetChanged();

    // The gain needed, held within the preamp's gains, into the main window's
    // gain field; "Clear" empties every field.
    void btnSetGainClick();
    void btnClearClick();

    widgets::SpinField *field(calc::ChainInput input) const;
    QComboBox *weightingBox() const { return cbEinWeighting; }
    QLabel *statusLabel() const { return lblChainStatus; }
    QPlainTextEdit *figuresView() const { return memFigures; }
    QPushButton *setGainButton() const { return btnSetGain; }
    QPushButton *clearButton() const { return btnClear; }
    // The field marked as refused, or nullptr.
    widgets::SpinField *markedField() const { return m_marked; }

    // Called with each chain taken (the main window draws it and keeps it).
    std::function<void(const calc::ChainInputs &chain)> onChainTaken;

private:
    void build();
    // The fields read into a chain and checked; taken, or the field marked.
    void edited();
    void mark(widgets::SpinField *field);
    void showFigures();
    void showCaptions();
    calc::MicKind kind() const;

    TfmMain *m_owner;
    std::vector<widgets::SpinField *> m_fields; // by row of calc::chainInputDesigns()
    QComboBox *cbEinWeighting = nullptr;
    QPlainTextEdit *memFigures = nullptr;
    QLabel *lblChainStatus = nullptr;
    QPushButton *btnSetGain = nullptr;
    QPushButton *btnClear = nullptr;
    widgets::SpinField *m_marked = nullptr;
    calc::ChainInputs m_taken;
    bool m_filling = false; // the program writes the fields: no edit to check
};

} // namespace app
