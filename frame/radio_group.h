// A titled group of radio buttons, one per item, at most one chosen; the items stand in columns.
#pragma once
#include <QGroupBox>
#include <QStringList>

class QButtonGroup;

class TRadioGroup : public QGroupBox {
    Q_OBJECT
public:
    TRadioGroup(const QString &Caption, QWidget *Parent);
    TRadioGroup(const QString &Caption, const QStringList &Items, int Columns, QWidget *Parent);
    void SetItems(const QStringList &Items);
    QStringList Items() const { return FItems; }
    int Count() const { return int(FItems.size()); }
    // -1: none chosen.
    int ItemIndex() const;
    // An index at or beyond the count chooses the last item (as the list limits it); below 0: none.
    void SetItemIndex(int Index);
    QString Caption() const { return title(); }
    QGroupBox *Box() { return this; }

signals:
    // The operator clicked an item.
    void Clicked(int Index);

private:
    QStringList FItems;
    QButtonGroup *FButtons = nullptr;
    int FColumns = 1;
};
