// An entry line and log grid in memory, for tests of the contest log object.
#pragma once
#include "core/entry_view.h"
#include <QMap>
#include <QSet>
#include <QString>
#include <initializer_list>

// Keeps each control's text in Texts only while the control is in Present. A control that is not
// present reads as empty and ignores writes, and without LabelFrequency, LabelFrequencyHz reads 0
// whatever FrequencyHz holds.
class TFakeEntryView : public IEntryView {
public:
    // Every control and the grid present, or only the controls given.
    TFakeEntryView()
    {
        // Casts each integer from Date through Operator back to the enum, so every enum value in
        // that range counts as present.
        for (int c = int(TEntryControl::Date); c <= int(TEntryControl::Operator); ++c)
            Present.insert(TEntryControl(c));
    }
    explicit TFakeEntryView(std::initializer_list<TEntryControl> controls, bool grid = true)
        : Present(controls), Grid(grid)
    {
    }

    bool HasControl(TEntryControl control) const override { return Present.contains(control); }
    QString ControlText(TEntryControl control) const override
    {
        return Present.contains(control) ? Texts.value(control) : QString();
    }
    void SetControlText(TEntryControl control, const QString &text) override
    {
        if (Present.contains(control))
            Texts[control] = text;
    }
    qint64 LabelFrequencyHz() const override { return Present.contains(TEntryControl::LabelFrequency) ? FrequencyHz : 0; }
    void FocusCall() override
    {
        // The call is counted before the throw, so a test that sets ThrowOnFocus still sees the
        // attempt in FocusCount.
        ++FocusCount;
        if (ThrowOnFocus)
            throw std::runtime_error("focus");
    }
    bool HasLogGrid() const override { return Grid; }
    void ReopenLogGridAtEnd() override
    {
        // Counted before the throw, as in FocusCall, so GridReopens records a reopen that then
        // fails.
        ++GridReopens;
        if (ThrowOnReopen)
            throw std::runtime_error("reopen");
    }
    TGridFilter LogGridFilter() const override { return Filter; }
    void SetLogGridFilter(const TGridFilter &filter) override { Filter = filter; }
    void FilterLogGridToContact(const QString &band, int number) override
    {
        // Replaces the whole filter with one built from the band and sent number, with its flag
        // set. For example, band 144 MHz and number 2 give Band='144 MHz' AND Sent_QSO_number=2.
        Filter = TGridFilter{QStringLiteral("Band='%1' AND Sent_QSO_number=%2").arg(band).arg(number), true};
    }

    // Test helpers.
    QString operator[](TEntryControl control) const { return ControlText(control); }
    void Set(TEntryControl control, const QString &text) { SetControlText(control, text); }

    QSet<TEntryControl> Present;
    QMap<TEntryControl, QString> Texts;
    qint64 FrequencyHz = 0;
    bool Grid = true;
    bool ThrowOnFocus = false;
    bool ThrowOnReopen = false;
    int FocusCount = 0;
    int GridReopens = 0;
    TGridFilter Filter;
};
