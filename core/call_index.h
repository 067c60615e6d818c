// A substring index over many short texts (calls): for every pair of adjacent characters, the
// texts holding it. The partial search asks it for the few calls that can contain a piece of
// the pattern instead of testing every call on every keystroke.
#pragma once
#include <QHash>
#include <QStringList>
#include <QStringView>
#include <vector>

// Ordinal order of calls (by UTF-16 unit, as QString::compare with Qt::CaseSensitive), written
// out for the short texts that the search compares by the thousand on every keystroke.
inline int CompareCalls(QStringView a, QStringView b)
{
    const qsizetype common = a.size() < b.size() ? a.size() : b.size();
    const char16_t *x = a.utf16();
    const char16_t *y = b.utf16();
    for (qsizetype i = 0; i < common; ++i)
        if (x[i] != y[i])
            return x[i] < y[i] ? -1 : 1;
    return a.size() < b.size() ? -1 : a.size() > b.size() ? 1 : 0;
}

class TCallIndex {
public:
    void Clear();
    // Replaces the index by one of these texts, numbered 0, 1, 2, ... in their order.
    void Build(const QStringList &Texts);
    // Adds a text under the next number (0, 1, 2, ... in the order of adding).
    int Add(QStringView Text);
    int Count() const { return FCount; }

    // Numbers of the texts that may contain Needle, ascending: every text that contains it is
    // among them. Null when Needle is shorter than two characters (any text may contain it).
    const std::vector<int> *Candidates(QStringView Needle) const;

private:
    static constexpr int AsciiFirst = 32;
    static constexpr int AsciiCount = 96;  // ' ' to DEL

    std::vector<int> &Slot(QChar first, QChar second);
    static int AsciiSlot(QChar first, QChar second);  // -1 outside the ASCII table
    const std::vector<int> *Find(QChar first, QChar second) const;

    std::vector<std::vector<int>> FAscii = std::vector<std::vector<int>>(AsciiCount * AsciiCount);
    QHash<quint32, std::vector<int>> FOther;
    int FCount = 0;
};
