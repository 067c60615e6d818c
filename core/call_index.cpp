/*
 * For each pair of adjacent characters, keeps the ascending list of the numbers of the texts that
 * hold it. Printable ASCII pairs use a flat 96 x 96 table and other pairs a hash. Build counts the
 * pairs to reserve each list, then calls Add for every text. Numbers only grow with each Add, so
 * every list stays ascending without sorting.
 */
#include "core/call_index.h"

namespace {
// Returned when some pair of the needle occurs in no text, so callers can tell "no text can match"
// apart from the null that means "any text may match".
const std::vector<int> NoTexts;
}

void TCallIndex::Clear()
{
    for (auto &texts : FAscii)
        std::vector<int>().swap(texts);
    FOther.clear();
    FCount = 0;
}

int TCallIndex::AsciiSlot(QChar first, QChar second)
{
    const int a = first.unicode() - AsciiFirst;
    const int b = second.unicode() - AsciiFirst;
    // Example: "AB" gives a = 33 and b = 34, so the slot is 33 * 96 + 34 = 3202.
    return a >= 0 && a < AsciiCount && b >= 0 && b < AsciiCount ? a * AsciiCount + b : -1;
}

std::vector<int> &TCallIndex::Slot(QChar first, QChar second)
{
    const int slot = AsciiSlot(first, second);
    if (slot >= 0)
        return FAscii[size_t(slot)];
    // The key packs the first unit into the high 16 bits and the second into the low ones;
    // operator[] creates the list on first use.
    return FOther[quint32(first.unicode()) << 16 | second.unicode()];
}

void TCallIndex::Build(const QStringList &Texts)
{
    Clear();
    // Count first, so that every list is allocated once.
    std::vector<int> counts(FAscii.size());
    for (const QString &text : Texts)
        for (qsizetype i = 0; i + 1 < text.size(); ++i) {
            const int slot = AsciiSlot(text[i], text[i + 1]);
            if (slot >= 0)
                ++counts[size_t(slot)];
        }
    for (size_t slot = 0; slot < FAscii.size(); ++slot)
        FAscii[slot].reserve(size_t(counts[slot]));
    for (const QString &text : Texts)
        Add(text);
}

const std::vector<int> *TCallIndex::Find(QChar first, QChar second) const
{
    const int a = first.unicode() - AsciiFirst;
    const int b = second.unicode() - AsciiFirst;
    if (a >= 0 && a < AsciiCount && b >= 0 && b < AsciiCount)
        return &FAscii[size_t(a * AsciiCount + b)];
    // constFind is used so that a lookup never inserts an empty list into FOther.
    const auto it = FOther.constFind(quint32(first.unicode()) << 16 | second.unicode());
    return it == FOther.constEnd() ? nullptr : &it.value();
}

int TCallIndex::Add(QStringView Text)
{
    const int number = FCount++;
    for (qsizetype i = 0; i + 1 < Text.size(); ++i) {
        std::vector<int> &texts = Slot(Text[i], Text[i + 1]);
        // Numbers only grow, so checking back() is enough to catch a repeat within the same text.
        if (texts.empty() || texts.back() != number)  // a pair seen twice in one text counts once
            texts.push_back(number);
    }
    return number;
}

const std::vector<int> *TCallIndex::Candidates(QStringView Needle) const
{
    if (Needle.size() < 2)
        return nullptr;
    const std::vector<int> *best = nullptr;
    for (qsizetype i = 0; i + 1 < Needle.size(); ++i) {
        const std::vector<int> *texts = Find(Needle[i], Needle[i + 1]);
        if (!texts || texts->empty())
            return &NoTexts;
        // Every text containing Needle holds each of its pairs, so any one pair's list is a
        // superset; the shortest of them filters best.
        if (!best || texts->size() < best->size())
            best = texts;
    }
    return best;
}
