// How the contest log object reaches the entry line and the log grid. The entry window
// implements it; tests use a fake. Every control may be absent: an absent control reads as an
// empty text and ignores what is written into it.
#pragma once
#include <QString>

enum class TEntryControl {
    Date,                 // "dd.MM.yyyy"
    Time,                 // "hh:mm"
    Call,
    Mode,
    Sent_RST,
    Sent_QSO_number,
    Received_RST,
    Received_QSO_number,
    Band,
    LabelFrequency,       // the frequency display
    Received_WWL,
    Received_Exchange,
    Remarks,
    Operator,             // the operator field of the operator window
};

// The log grid's own filter, kept while a stored contact is edited and put back afterwards.
struct TGridFilter {
    QString Filter;
    bool Filtered = false;

    bool operator==(const TGridFilter &) const = default;
};

class IEntryView {
public:
    virtual ~IEntryView() = default;

    virtual bool HasControl(TEntryControl Control) const = 0;
    virtual QString ControlText(TEntryControl Control) const = 0;
    virtual void SetControlText(TEntryControl Control, const QString &Text) = 0;
    // The frequency behind the frequency display in Hz (VFO plus the band's transverter
    // offset); 0 while no rig has reported one or without the display.
    virtual qint64 LabelFrequencyHz() const = 0;
    // Focus to the Call field with the caret after its text, when it and its parent are
    // visible and can take the focus.
    virtual void FocusCall() = 0;

    // The log grid; absent grids ignore these calls.
    virtual bool HasLogGrid() const = 0;
    // Reopens the grid's rows and goes to the last one.
    virtual void ReopenLogGridAtEnd() = 0;
    virtual TGridFilter LogGridFilter() const = 0;
    virtual void SetLogGridFilter(const TGridFilter &Filter) = 0;
    // Shows only the contact with this band and number (while it is edited).
    virtual void FilterLogGridToContact(const QString &Band, int Number) = 0;
};
