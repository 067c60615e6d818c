/*
 * Radio buttons in a grid inside a group box. A QButtonGroup gives each button its item index as
 * its id, so the checked id is the chosen index. SetItems rebuilds every button and keeps the
 * earlier choice when it is still in range.
 */
#include "frame/radio_group.h"
#include <QButtonGroup>
#include <QGridLayout>
#include <QRadioButton>
#include <algorithm>

// Delegates with no items and one column.
TRadioGroup::TRadioGroup(const QString &Caption, QWidget *Parent) : TRadioGroup(Caption, {}, 1, Parent) {}

// A column count below 1 counts as 1, so the row computation never divides by zero.
TRadioGroup::TRadioGroup(const QString &Caption, const QStringList &Items, int Columns, QWidget *Parent)
    : QGroupBox(Caption, Parent), FColumns(std::max(Columns, 1))
{
    new QGridLayout(this);
    FButtons = new QButtonGroup(this);
    FButtons->setExclusive(true);
    connect(FButtons, &QButtonGroup::idClicked, this, &TRadioGroup::Clicked);
    SetItems(Items);
}

void TRadioGroup::SetItems(const QStringList &Items)
{
    const int chosen = ItemIndex();
    for (QAbstractButton *button : FButtons->buttons()) {
        FButtons->removeButton(button);
        delete button;
    }
    FItems = Items;
    auto *grid = static_cast<QGridLayout *>(layout());
    // The row count rounds up, and items fill each column top to bottom: 5 items in 2 columns give
    // 3 rows, and item 3 lands at row 0, column 1.
    const int rows = (int(Items.size()) + FColumns - 1) / FColumns;
    for (int i = 0; i < Items.size(); ++i) {
        auto *button = new QRadioButton(Items[i], this);
        FButtons->addButton(button, i);
        grid->addWidget(button, rows ? i % rows : 0, rows ? i / rows : 0);
    }
    // A choice past the new item count is dropped, and the new buttons start unchecked.
    if (chosen >= 0 && chosen < Items.size())
        SetItemIndex(chosen);
}

int TRadioGroup::ItemIndex() const
{
    return FButtons->checkedId();
}

void TRadioGroup::SetItemIndex(int Index)
{
    if (!FItems.isEmpty() && Index >= 0) {
        // An index past the end is clamped: 7 with 3 items checks item 2.
        FButtons->button(std::min(Index, int(FItems.size()) - 1))->setChecked(true);
        return;
    }
    // None chosen: a checked exclusive button cannot be unchecked directly.
    FButtons->setExclusive(false);
    for (QAbstractButton *button : FButtons->buttons())
        button->setChecked(false);
    FButtons->setExclusive(true);
}
