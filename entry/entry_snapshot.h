// The texts of an entry line at one moment, as a view the contest object can store a contact
// from later: a contact kept while another station holds the contest table is stored from it.
// It shows nothing and has no grid; what the store writes back into it is dropped.
#pragma once
#include "core/entry_view.h"
#include <QHash>
#include <utility>

class TEntrySnapshot : public IEntryView {
public:
    explicit TEntrySnapshot(const IEntryView &View) : FFrequencyHz(View.LabelFrequencyHz())
    {
        for (int control = int(TEntryControl::Date); control <= int(TEntryControl::Operator); ++control)
            if (View.HasControl(TEntryControl(control)))
                FTexts.insert(control, View.ControlText(TEntryControl(control)));
    }
    // A line kept on disk, given back.
    TEntrySnapshot(QHash<int, QString> Texts, qint64 FrequencyHz) : FTexts(std::move(Texts)), FFrequencyHz(FrequencyHz) {}

    // The texts by TEntryControl.
    const QHash<int, QString> &Texts() const { return FTexts; }

    bool HasControl(TEntryControl Control) const override { return FTexts.contains(int(Control)); }
    QString ControlText(TEntryControl Control) const override { return FTexts.value(int(Control)); }
    void SetControlText(TEntryControl, const QString &) override {}
    qint64 LabelFrequencyHz() const override { return FFrequencyHz; }
    void FocusCall() override {}
    bool HasLogGrid() const override { return false; }
    void ReopenLogGridAtEnd() override {}
    TGridFilter LogGridFilter() const override { return {}; }
    void SetLogGridFilter(const TGridFilter &) override {}
    void FilterLogGridToContact(const QString &, int) override {}

private:
    QHash<int, QString> FTexts;
    qint64 FFrequencyHz = 0;
};
