// A memory dataset of articles with rows given in code, for the tests of the
// dataset behaviour that needs no database.
#pragma once

#include <platform/data/ClientDataSet.h>
#include <platform/data/DataSource.h>

#include <QStringList>

namespace qvn::test {

// The constructor defines the fields without opening the dataset, so a test can attach links or
// handlers before Fill creates it and adds the rows.
struct Articles
{
    TComponent owner;
    TClientDataSet *data;

    Articles()
    {
        // Owned by owner, so nothing here deletes it.
        data = new TClientDataSet(&owner);
        data->SetName("Articulos");
        data->AddFieldDef("Codigo", TFieldType::ftString, 10, true);
        data->AddFieldDef("Descripcion", TFieldType::ftString, 40);
        data->AddFieldDef("Precio", TFieldType::ftBCD);
        data->AddFieldDef("Stock", TFieldType::ftInteger);
        data->AddFieldDef("Alta", TFieldType::ftDateTime);
    }

    void Fill()
    {
        data->CreateDataSet();
        Add("A1", "Tornillo", 0.5, 100, QDate(2024, 1, 10));
        Add("B2", "tuerca", 0.25, 0, QDate(2024, 2, 1));
        Add("C3", "Arandela", 0.1, 50, QDate(2023, 12, 31));
        // An invalid QVariant leaves the stock Null, unlike the zero of B2.
        Add("D4", "Taladro", 89.9, QVariant(), QDate(2024, 3, 5));
        // Takes the four rows in as the starting data, so that they don't count as pending
        // changes.
        data->MergeChangeLog();
        // The appends leave the cursor on D4; tests start from A1.
        data->First();
    }

    void Add(const QString &code, const QString &text, QVariant price, QVariant stock, QDate date)
    {
        data->Append();
        data->FieldByName("Codigo")->SetAsString(code);
        data->FieldByName("Descripcion")->SetAsString(text);
        data->FieldByName("Precio")->SetValue(price);
        data->FieldByName("Stock")->SetValue(stock);
        data->FieldByName("Alta")->SetAsDateTime(QDateTime(date, QTime(0, 0)));
        data->Post();
    }

    // Walks the rows in their present order and returns to the current one, with controls disabled
    // so that links don't follow the walk.
    QStringList Codes()
    {
        QStringList codes;
        const TBookmark mark = data->GetBookmark();
        data->DisableControls();
        for (data->First(); !data->Eof(); data->Next())
            codes.append(data->FieldByName("Codigo")->AsString());
        // The mark may not be valid, for instance without rows; the cursor then stays where the
        // loop ended.
        if (data->BookmarkValid(mark))
            data->GotoBookmark(mark);
        data->EnableControls();
        return codes;
    }
};

// Writes each dataset event into a log.
inline void LogEvents(TDataSet *d, QStringList &log)
{
    // Builds a handler that keeps a reference to log and the bare name pointer. The log must
    // therefore outlive the dataset's events, and names must be literals.
    auto on = [&log](const char *name) { return [&log, name](TDataSet *) { log.append(name); }; };
    d->SetBeforeInsert(on("BeforeInsert"));
    d->SetAfterInsert(on("AfterInsert"));
    d->SetOnNewRecord(on("OnNewRecord"));
    d->SetBeforeEdit(on("BeforeEdit"));
    d->SetAfterEdit(on("AfterEdit"));
    d->SetBeforePost(on("BeforePost"));
    d->SetAfterPost(on("AfterPost"));
    d->SetBeforeCancel(on("BeforeCancel"));
    d->SetAfterCancel(on("AfterCancel"));
    d->SetBeforeDelete(on("BeforeDelete"));
    d->SetAfterDelete(on("AfterDelete"));
    d->SetBeforeScroll(on("BeforeScroll"));
    d->SetAfterScroll(on("AfterScroll"));
    d->SetBeforeOpen(on("BeforeOpen"));
    d->SetAfterOpen(on("AfterOpen"));
    d->SetBeforeClose(on("BeforeClose"));
    d->SetAfterClose(on("AfterClose"));
}

} // namespace qvn::test
