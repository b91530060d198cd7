/*
 * Drives in-memory datasets through editing, navigation, field conversion, calculation, searching,
 * filtering, sorting and change tracking, comparing values, event order and error texts. Many
 * tests start from the Articles fixture, whose Fill leaves four rows, A1 to D4, with the cursor on
 * the first; others declare fields, call CreateDataSet and append rows themselves. Edits share one
 * path: Insert, Append or Edit opens a row, the field setters change it, and Post stores it or
 * Cancel drops it. Several case tables run on a single dataset, so the steps either depend on the
 * state left by the one before or reset it first.
 */
#include "MemoryFixture.h"
#include <platform/data/FilterExpression.h>
#include <platform/data/Provider.h>

#include <platform/data/DatabaseError.h>
#include <support/TempFolder.h>

#include <gtest/gtest.h>
#include <tuple>
#include <vector>

using namespace qvn;
using qvn::test::Articles;

namespace {

// Runs the action and returns the message of the E it throws. An exception of another type is not
// caught and fails the test, and an action that throws nothing yields a text that matches none of
// the expected messages.
template <class E> QString MessageOf(const std::function<void()> &action)
{
    try {
        action();
    } catch (const E &e) {
        return e.Message();
    }
    return "no exception";
}

} // namespace

TEST(DataSet, EventOrderOfInsertPostCancelDeleteAndEdit)
{
    Articles a;
    a.Fill();
    QStringList log;
    // Attached after the rows are loaded, so the log starts empty and holds only what the test
    // itself does.
    qvn::test::LogEvents(a.data, log);

    a.data->Insert();
    EXPECT_EQ(a.data->State(), TDataSetState::dsInsert);
    a.data->FieldByName("Codigo")->SetAsString("E5");
    a.data->Post();
    // Opening a new row counts as a scroll: the scroll pair is nested inside the insert pair, with
    // OnNewRecord between the two halves. Post adds no scroll of its own.
    EXPECT_EQ(log, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                "BeforePost", "AfterPost"}));
    log.clear();
    a.data->Append();
    a.data->Cancel();
    // Cancelling a new row moves back to an existing one, yet no scroll event is raised for it.
    EXPECT_EQ(log, (QStringList{"BeforeInsert", "BeforeScroll", "OnNewRecord", "AfterInsert", "AfterScroll",
                                "BeforeCancel", "AfterCancel"}));
    log.clear();
    a.data->Edit();
    a.data->FieldByName("Stock")->SetAsInteger(3);
    a.data->Next(); // posts the pending edit first
    EXPECT_EQ(log, (QStringList{"BeforeEdit", "AfterEdit", "BeforePost", "AfterPost", "BeforeScroll", "AfterScroll"}));
    log.clear();
    a.data->Delete();
    // Deletion nests like insertion: BeforeScroll follows BeforeDelete, and AfterScroll comes
    // last, once the cursor is on the neighbouring row.
    EXPECT_EQ(log, (QStringList{"BeforeDelete", "BeforeScroll", "AfterDelete", "AfterScroll"}));
    log.clear();
    a.data->Close();
    a.data->Open();
    // Closing and reopening raise no scroll events, although the current row may change.
    EXPECT_EQ(log, (QStringList{"BeforeClose", "AfterClose", "BeforeOpen", "AfterOpen"}));
}

TEST(DataSet, InsertPlacesTheRowBeforeTheCurrentOneAndAppendAtTheEnd)
{
    Articles a;
    a.Fill();
    a.data->Next(); // B2
    a.data->Insert();
    a.data->FieldByName("Codigo")->SetAsString("X");
    a.data->Post();
    // The cursor was on B2, the second row, so X takes position 2 and pushes B2 to 3.
    EXPECT_EQ(a.data->RecNo(), 2);
    a.data->Append();
    a.data->FieldByName("Codigo")->SetAsString("Z");
    a.data->Post();
    EXPECT_EQ(a.Codes(), (QStringList{"A1", "X", "B2", "C3", "D4", "Z"}));
    a.data->Last();
    // Insert opens its row in front of Z, so the cancel has to step over the vanished row to land
    // on Z again.
    a.data->Insert();
    a.data->Cancel(); // back where it was
    EXPECT_EQ(a.data->FieldByName("Codigo")->AsString(), "Z");
}

// A move posts the row being inserted; when its AfterPost offers a next new
// row, every kind of move stays on that row instead of scrolling under it,
// and cancelling it leaves the rows and the position as the post left them.
TEST(DataSet, AMoveWhosePostStartsAnotherRowStaysOnIt)
{
    // The moves go in different directions, and some would normally leave the row just posted, so
    // a move that carried on after its post would show up in the state or the position.
    const std::function<void(TDataSet &)> moves[] = {[](TDataSet &d) { d.Next(); }, [](TDataSet &d) { d.Prior(); },
                                                     [](TDataSet &d) { d.First(); }, [](TDataSet &d) { d.Last(); },
                                                     [](TDataSet &d) { d.SetRecNo(1); }};
    for (size_t i = 0; i < std::size(moves); ++i) {
        Articles a;
        a.Fill();
        // Lets the handler append once. It is cleared before Append runs, so a later post would
        // not open yet another row.
        bool continuar = true;
        a.data->SetAfterPost([&](TDataSet *DataSet) {
            if (std::exchange(continuar, false))
                DataSet->Append();
        });
        a.data->Next(); // B2
        a.data->Insert();
        a.data->FieldByName("Codigo")->SetAsString("X");
        // Posts X, whose AfterPost opens the next row; the move then has to give up the rest of
        // its work.
        moves[i](*a.data);
        EXPECT_EQ(a.data->State(), TDataSetState::dsInsert) << i;
        // The new row has not been touched by the user, so nothing in it is worth posting.
        EXPECT_FALSE(a.data->Modified()) << i;
        a.data->Cancel();
        EXPECT_EQ(a.Codes(), (QStringList{"A1", "X", "B2", "C3", "D4"})) << i;
        // X was the current row when Append ran in the handler, and cancelling goes back to it
        // whichever move was asked for.
        EXPECT_EQ(a.data->FieldByName("Codigo")->AsString(), "X") << i;
    }
}

TEST(DataSet, AbortInBeforePostCancelsSilentlyAndKeepsEditing)
{
    Articles a;
    a.Fill();
    // Abort raises EAbort, which stops the post before anything is stored.
    a.data->SetBeforePost([](TDataSet *) { Abort(); });
    a.data->Edit();
    a.data->FieldByName("Descripcion")->SetAsString("Cambiado");
    EXPECT_EQ(MessageOf<EAbort>([&] { a.data->Post(); }), "Operation aborted");
    // The row stays open with its changes, so the caller can correct it and post again or cancel,
    // which brings the stored text back.
    EXPECT_EQ(a.data->State(), TDataSetState::dsEdit);
    a.data->Cancel();
    EXPECT_EQ(a.data->FieldByName("Descripcion")->AsString(), "Tornillo");
}

TEST(DataSet, RequiredFieldsAreCheckedAfterBeforePost)
{
    Articles a;
    a.Fill();
    bool beforePostRan = false;
    a.data->SetBeforePost([&](TDataSet *) { beforePostRan = true; });
    a.data->Append();
    // The message names the field by its field name until a display label is set, and by the label
    // afterwards.
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { a.data->Post(); }), "Field 'Codigo' must have a value");
    // The required check comes second, which gives a BeforePost handler the chance to fill in a
    // missing value.
    EXPECT_TRUE(beforePostRan);
    a.data->FieldByName("Codigo")->SetDisplayLabel("Código");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { a.data->Post(); }), "Field 'Código' must have a value");
    // OnPostError can fill the value and retry.
    a.data->SetOnPostError([](TDataSet *d, EDatabaseError &, TDataAction &action) {
        // The row is still in insert state while the handler runs, so the field can be written;
        // daRetry then starts the post again with "F6" in place.
        d->FieldByName("Codigo")->SetAsString("F6");
        action = TDataAction::daRetry;
    });
    a.data->Post();
    // Four loaded rows plus this one: the two failed posts stored nothing.
    EXPECT_EQ(a.data->RecordCount(), 5);
}

TEST(DataSet, EndlessRetryFromOnPostErrorIsBounded)
{
    Articles a;
    a.Fill();
    int calls = 0;
    a.data->SetOnPostError([&](TDataSet *, EDatabaseError &, TDataAction &action) {
        // The handler asks for a retry without mending the missing code, so every attempt fails in
        // the same way.
        ++calls;
        action = TDataAction::daRetry;
    });
    a.data->Append();
    EXPECT_THROW(a.data->Post(), EDatabaseError);
    // After the tenth call the retries stop and the original kind of error leaves Post, so a
    // careless handler cannot hang the program.
    EXPECT_EQ(calls, 10);
}

TEST(DataSet, PlatformErrorTexts)
{
    Articles a;
    struct Case
    {
        std::function<void()> action;
        QString text;
    };
    // These run before CreateDataSet, while the dataset is still closed.
    const Case closed[] = {
        {[&] { a.data->First(); }, "Cannot perform this operation on a closed dataset"},
        {[&] { a.data->Edit(); }, "Cannot perform this operation on a closed dataset"},
    };
    for (const Case &c : closed)
        EXPECT_EQ(MessageOf<EDatabaseError>(c.action), c.text);
    // Built with neither owner nor dataset, so reading, testing for Null and writing all have to
    // fail with a message instead of following a null pointer.
    TField suelto(nullptr, nullptr, "Suelto", TFieldType::ftInteger);
    const Case alone[] = {
        {[&] { suelto.Value(); }, "Field 'Suelto' has no dataset"},
        {[&] { suelto.IsNull(); }, "Field 'Suelto' has no dataset"},
        {[&] { suelto.SetAsInteger(1); }, "Field 'Suelto' has no dataset"},
    };
    for (const Case &c : alone)
        EXPECT_EQ(MessageOf<EDatabaseError>(c.action), c.text);
    // Opens the dataset with no rows and in browse state, which is what the next three cases need:
    // nothing to delete and no row open for writing.
    a.data->CreateDataSet();
    const Case open[] = {
        {[&] { a.data->Delete(); }, "Cannot perform this operation on an empty dataset"},
        {[&] { a.data->FieldByName("Nada"); }, "Field 'Nada' not found"},
        {[&] { a.data->FieldByName("Codigo")->SetAsString("x"); }, "Dataset not in edit or insert mode"},
    };
    for (const Case &c : open)
        EXPECT_EQ(MessageOf<EDatabaseError>(c.action), c.text);
    // Setters refuse to work outside edit or insert mode, so a row has to be open for the
    // conversion errors to be reached.
    a.data->Append();
    EXPECT_EQ(MessageOf<EConvertError>([&] { a.data->FieldByName("Stock")->SetAsString("x1"); }),
              "'x1' is not a valid integer value");
    EXPECT_EQ(MessageOf<EConvertError>([&] { a.data->FieldByName("Precio")->SetAsString("1,2,3"); }),
              "'1,2,3' is not a valid floating point value");
    // The text has the right shape but February has no day 31, so the calendar is checked as well
    // as the format.
    EXPECT_EQ(MessageOf<EConvertError>([&] { a.data->FieldByName("Alta")->SetAsString("31/02/2024"); }),
              "'31/02/2024' is not a valid date and time");
    a.data->FieldByName("Codigo")->SetReadOnly(true);
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { a.data->FieldByName("Codigo")->SetAsString("x"); }),
              "Field 'Codigo' cannot be modified");
    // Drops the open row so that the read-only check is met by a fresh Append.
    a.data->Cancel();
    a.data->SetReadOnly(true);
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { a.data->Append(); }), "Cannot modify a read-only dataset");
}

TEST(DataSet, AFieldIsFoundByItsNameWhateverItsCase)
{
    Articles a;
    a.Fill();
    // "Codigo" and "Precio" have the same length: each name finds its own field only.
    const struct
    {
        // Campo is the name of the field expected, or null when the lookup must find nothing.
        // "Pracio" differs from "Precio" in one letter, while "Codig" and "Codigos" differ from
        // "Codigo" in length.
        const char *Nombre, *Campo;
    } casos[] = {{"Codigo", "Codigo"}, {"codigo", "Codigo"}, {"CODIGO", "Codigo"}, {"precio", "Precio"},
                 {"PRECIO", "Precio"}, {"pRECIO", "Precio"}, {"alta", "Alta"},     {"Pracio", nullptr},
                 {"Codig", nullptr},   {"Codigos", nullptr}, {"", nullptr}};
    for (const auto &c : casos) {
        const TField *campo = a.data->FindField(QString::fromLatin1(c.Nombre));
        // A null Campo becomes an empty QString, which equals the one used when no field was
        // found.
        EXPECT_EQ(campo ? campo->FieldName() : QString(), QString::fromLatin1(c.Campo)) << c.Nombre;
    }
}

// A declared type is told whatever its case; one the program does not know takes the type of the values read.
TEST(DataSet, AColumnTakesTheFieldTypeOfItsDeclaredType)
{
    using T = TFieldType;
    const struct
    {
        // Compared without case. A length may follow the name, and for varchar and nvarchar "max"
        // turns a string column into a memo.
        const char *declarado;
        // Where the name should decide, this type disagrees with it, as with "int" read as
        // QString. Where the name is not recognised it decides alone: "in" read as Bool gives
        // ftBoolean. A "decimal(18,4)" also follows it, giving ftFloat for Double and ftLargeint
        // for LongLong.
        QMetaType::Type leido;
        TFieldType tipo;
    } casos[] = {
        {"int", QMetaType::QString, T::ftInteger},
        {"INTEGER", QMetaType::QString, T::ftInteger},
        {"Bit", QMetaType::QString, T::ftBoolean},
        {"smallint", QMetaType::QString, T::ftSmallint},
        {"TinyInt", QMetaType::QString, T::ftSmallint},
        {"BIGINT", QMetaType::QString, T::ftLargeint},
        {"real", QMetaType::QString, T::ftFloat},
        {"Float", QMetaType::QString, T::ftFloat},
        {"DECIMAL", QMetaType::QString, T::ftFloat},
        {"numeric", QMetaType::QString, T::ftFloat},
        {"decimal(18,4)", QMetaType::Double, T::ftFloat},
        {"decimal(18,4)", QMetaType::LongLong, T::ftLargeint},
        {"Money", QMetaType::QString, T::ftCurrency},
        {"SMALLMONEY", QMetaType::QString, T::ftCurrency},
        {"datetime", QMetaType::QString, T::ftDateTime},
        {"DateTime2", QMetaType::QString, T::ftDateTime},
        {"SMALLDATETIME", QMetaType::QString, T::ftDateTime},
        {"date", QMetaType::QString, T::ftDate},
        {"TIME", QMetaType::QString, T::ftTime},
        {"text", QMetaType::Int, T::ftMemo},
        {"NText", QMetaType::Int, T::ftMemo},
        {"varchar(max)", QMetaType::Int, T::ftMemo},
        {"NVARCHAR(MAX)", QMetaType::Int, T::ftMemo},
        {"image", QMetaType::Int, T::ftBlob},
        {"VarBinary", QMetaType::Int, T::ftBlob},
        {"binary", QMetaType::Int, T::ftBlob},
        {"char", QMetaType::Int, T::ftFixedChar},
        {"NCHAR", QMetaType::Int, T::ftFixedChar},
        {"varchar", QMetaType::Int, T::ftString},
        {"VARCHAR(40)", QMetaType::Int, T::ftString},
        {"nvarchar(10)", QMetaType::Int, T::ftString},
        {"UniqueIdentifier", QMetaType::Int, T::ftString},
        {"sysname", QMetaType::Int, T::ftString},
        {"in", QMetaType::Bool, T::ftBoolean},
        {"", QMetaType::QDate, T::ftDate},
        {"datetimeoffset", QMetaType::QDateTime, T::ftDateTime},
        {"bits", QMetaType::QString, T::ftString},
        {"char(10)", QMetaType::QByteArray, T::ftBlob},
    };
    for (const auto &c : casos)
        EXPECT_EQ(TField::FieldTypeOfColumn(QString::fromLatin1(c.declarado), c.leido), c.tipo) << c.declarado;
}

// A name found once is found again only while the name and the field still agree: the text of a name may
// change where it lies, a field may leave its dataset, another field may take the name.
TEST(DataSet, AFieldFoundBeforeIsFoundAgainOnlyWhileItBearsTheName)
{
    TComponent form;
    auto *data = new TClientDataSet(&form);
    auto *codigo = new TField(&form, data, "Codigo", TFieldType::ftString, 10);
    auto *precio = new TField(&form, data, "Precio", TFieldType::ftFloat);
    auto *stock = new TField(&form, data, "Stock", TFieldType::ftInteger);
    QString nombre = QString::fromLatin1("Codigo");
    // Remembers where the characters lie, so the test can prove that the rename below happened in
    // the same memory.
    const QChar *texto = nombre.constData();
    EXPECT_EQ(data->FindField(nombre), codigo);
    // "Precio" has six characters like "Codigo", so it fits exactly and the string keeps its
    // buffer and length. A lookup remembered by address alone would now return the wrong field.
    std::copy_n(u"Precio", 6, nombre.data());
    ASSERT_EQ(nombre.constData(), texto);
    EXPECT_EQ(data->FindField(nombre), precio);
    const QString existencias = QStringLiteral("Stock");
    EXPECT_EQ(data->FindField(existencias), stock);
    // The field object still exists and keeps its name; it only stops belonging to the dataset,
    // which is enough for the lookup to fail.
    stock->SetDataSet(nullptr);
    EXPECT_EQ(data->FindField(existencias), nullptr);
    EXPECT_EQ(data->FindField(nombre), precio);
    // Two fields now bear the same name. Text and address are those of the previous lookup, which
    // gave precio, yet codigo comes earlier in the dataset and has to win.
    codigo->SetFieldName("Precio"); // the first field of a name is the one found
    EXPECT_EQ(data->FindField(nombre), codigo);
}

// Many names read by turns, as a form's handlers read them: each text finds its own field, pass after pass, and
// none is answered from what another text, or the same text before it changed, found.
TEST(DataSet, ManyNamesReadByTurnsEachFindTheirOwnField)
{
    TComponent form;
    auto *data = new TClientDataSet(&form);
    constexpr int kCampos = 100;
    // Pads the number to three digits, "C000" to "C099", so all the names are equally long and one
    // can be written over another in place.
    const auto nombre = [](int i) { return QStringLiteral("C%1").arg(i, 3, 10, QLatin1Char('0')); };
    std::vector<TField *> campos;
    std::vector<QString> nombres; // texts of their own, changed in place
    for (int i = 0; i < kCampos; ++i) {
        campos.push_back(new TField(&form, data, nombre(i), TFieldType::ftInteger));
        nombres.push_back(nombre(i));
    }
    // Turns the field found into its position in campos, or -1 when there is none, so results can
    // be compared as plain numbers.
    const auto encontrado = [&](int i) {
        const TField *campo = data->FindField(nombres[size_t(i)]);
        return campo ? int(std::find(campos.begin(), campos.end(), campo) - campos.begin()) : -1;
    };
    // Passes run in this order on the same strings and fields. Repeating {0, false} checks that
    // nothing changes on a second pass; shifting to 1, back to 0 and on to 37 makes earlier
    // answers stale.
    const struct
    {
        int Desplazamiento; // each text renamed in place to the name of the field this many places on
        bool Quitar;        // the last field leaves the dataset first
    } pasadas[] = {{0, false}, {0, false}, {1, false}, {0, false}, {37, false}, {0, true}, {1, true}};
    for (const auto &p : pasadas) {
        // Two passes ask for the removal, but the field is detached only in the first of them;
        // after that its dataset is already null.
        if (p.Quitar && campos.back()->DataSet())
            campos.back()->SetDataSet(nullptr);
        for (int i = 0; i < kCampos; ++i) {
            // Wraps round at the end: with a shift of 37, text 80 becomes "C017".
            const QString nuevo = nombre((i + p.Desplazamiento) % kCampos);
            const QChar *texto = nombres[size_t(i)].constData();
            std::copy_n(nuevo.constData(), nuevo.size(), nombres[size_t(i)].data());
            // If the string had moved to another buffer, the lookup would see a new address and
            // the case under test would be lost.
            ASSERT_EQ(nombres[size_t(i)].constData(), texto);
        }
        // Going round three times means that later rounds repeat texts already looked up, with 99
        // other names read in between.
        for (int vuelta = 0; vuelta < 3; ++vuelta)
            for (int i = 0; i < kCampos; ++i) {
                // The text now names this field. Once the last field has left the dataset, the
                // text that names number 99 must give -1.
                const int esperado = (i + p.Desplazamiento) % kCampos;
                EXPECT_EQ(encontrado(i), p.Quitar && esperado == kCampos - 1 ? -1 : esperado)
                    << nombres[size_t(i)].toStdString() << " desplazamiento " << p.Desplazamiento;
            }
    }
}

// Every read of a field reads the record in hand: the row, the row being edited, the row a grid draws.
TEST(DataSet, FieldReadsSeeTheRecordInHand)
{
    TComponent form;
    auto *lines = new TClientDataSet(&form);
    auto *code = new TField(&form, lines, "Codigo", TFieldType::ftString, 10);
    auto *qty = new TField(&form, lines, "Cantidad", TFieldType::ftInteger);
    auto *price = new TField(&form, lines, "Precio", TFieldType::ftBCD, 2);
    auto *total = new TField(&form, lines, "Total", TFieldType::ftBCD, 2, TFieldKind::fkCalculated);
    // Needs every read inside the handler to come from the row being calculated, which is not
    // always the current one.
    lines->SetOnCalcFields([&](TDataSet *) { total->SetAsBCD(price->AsBCD() * Decimal(qty->AsInteger())); });
    lines->CreateDataSet();
    // Row A gives -2 × 1.50 = -3.00. Row B has no quantity, which reads as 0 in the product, so
    // its total is 0.00 and not Null.
    for (const auto &[c, q, p] : {std::tuple{"A", QVariant(-2), "1.50"}, std::tuple{"B", QVariant(), "3"}}) {
        lines->Append();
        code->SetAsString(c);
        qty->SetValue(q);
        price->SetAsBCD(Decimal::FromString(QString::fromLatin1(p)));
        lines->Post();
    }
    // Reads the same record through several accessors, since each could take its value from a
    // different place. AsBCD keeps the field's two decimals, "-3.00", while AsString drops
    // trailing zeros, "-3".
    const auto read = [&] {
        return QStringList{code->AsString(),
                           code->Value().toString(),
                           QString::number(qty->AsInteger()),
                           qty->AsString(),
                           qty->IsNull() ? "null" : "set",
                           price->AsBCD().ToString(),
                           price->IsNull() ? "null" : "set",
                           total->AsBCD().ToString(),
                           total->AsString()}
            .join(u'|');
    };
    // The steps build on one another: the second leaves the cursor on B, where the edit and the
    // cancel then take place.
    const struct
    {
        const char *Caso;
        std::function<void()> Paso;
        // When true, the values are read through ReadRecordAt(0), while the cursor and a possible
        // open edit stay on row B.
        bool Fila0;
        const char *Leido;
    } casos[] = {
        {"first row", [&] { lines->First(); }, false, "A|A|-2|-2|set|1.50|set|-3.00|-3"},
        {"row without quantity", [&] { lines->Next(); }, false, "B|B|0||null|3.00|set|0.00|0"},
        {"row a grid draws while browsing", [] {}, true, "A|A|-2|-2|set|1.50|set|-3.00|-3"},
        {"row being edited", [&] { lines->Edit(), qty->SetAsInteger(4); }, false, "B|B|4|4|set|3.00|set|12.00|12"},
        {"row a grid draws", [] {}, true, "A|A|-2|-2|set|1.50|set|-3.00|-3"},
        {"edit cancelled", [&] { lines->Cancel(); }, false, "B|B|0||null|3.00|set|0.00|0"},
    };
    for (const auto &c : casos) {
        c.Paso();
        QString leido;
        // The accessors are called inside the callback, the only time during which they refer to
        // row 0.
        if (c.Fila0)
            lines->ReadRecordAt(0, [&] { leido = read(); });
        else
            leido = read();
        EXPECT_EQ(leido.toStdString(), c.Leido) << c.Caso;
    }
}

TEST(DataSet, NullReadsAsEmptyValuesButIsNullTells)
{
    Articles a;
    a.Fill();
    a.data->Last(); // D4 has no stock
    TField *stock = a.data->FieldByName("Stock");
    EXPECT_TRUE(stock->IsNull());
    EXPECT_EQ(stock->AsString(), "");
    EXPECT_EQ(stock->AsInteger(), 0);
    EXPECT_EQ(stock->AsFloat(), 0.0);
    a.data->Edit();
    a.data->FieldByName("Alta")->Clear();
    // A Null date cannot be told from the empty date by its value, so code that cares has to ask
    // IsNull.
    EXPECT_EQ(a.data->FieldByName("Alta")->AsDateTime(), TField::EmptyDate());
    EXPECT_EQ(a.data->FieldByName("Alta")->AsDateTime().date(), QDate(1899, 12, 30));
    EXPECT_FALSE(a.data->FieldByName("Stock")->AsBoolean());
    a.data->FieldByName("Stock")->SetAsString(""); // an empty text is Null for numbers
    EXPECT_TRUE(a.data->FieldByName("Stock")->IsNull());
}

TEST(DataSet, FieldsConvertAndTruncateAndKeepOldValue)
{
    Articles a;
    a.Fill();
    EXPECT_EQ(a.data->FieldByName("Precio")->DataType(), TFieldType::ftFloat); // decimal made in code
    a.data->Edit();
    TField *text = a.data->FieldByName("Codigo");
    // Codigo holds ten characters, so the sixteen letters are cut after the J without an error.
    text->SetAsString("ABCDEFGHIJKLMNOP");
    EXPECT_EQ(text->AsString(), "ABCDEFGHIJ");
    // Still the value from before Edit, whatever has been assigned since.
    EXPECT_EQ(text->OldValue().toString(), "A1");
    // The comma is read as the decimal separator and used again when the number is turned back
    // into text.
    a.data->FieldByName("Precio")->SetAsString("12,75");
    EXPECT_DOUBLE_EQ(a.data->FieldByName("Precio")->AsFloat(), 12.75);
    EXPECT_EQ(a.data->FieldByName("Precio")->AsString(), "12,75");
    // Rounded to the nearest integer: 12.75 gives 13.
    EXPECT_EQ(a.data->FieldByName("Precio")->AsInteger(), 13);
    a.data->FieldByName("Alta")->SetAsString("05/03/2024 10:30");
    EXPECT_EQ(a.data->FieldByName("Alta")->AsDateTime(), QDateTime(QDate(2024, 3, 5), QTime(10, 30)));
    // The text form of a date-time adds the seconds even when they were not typed.
    EXPECT_EQ(a.data->FieldByName("Alta")->AsString(), "05/03/2024 10:30:00");
    a.data->FieldByName("Stock")->SetAsFloat(7.0);
    EXPECT_EQ(a.data->FieldByName("Stock")->AsString(), "7");
}

// A text field holds text whatever it is given: a text within its size as it is, a longer one cut, a number or
// UTF-8 bytes as their text.
TEST(DataSet, TextFieldsHoldTheTextOfWhatTheyAreGiven)
{
    TClientDataSet data;
    data.AddFieldDef("Codigo", TFieldType::ftString, 5);
    data.AddFieldDef("Notas", TFieldType::ftMemo);
    data.CreateDataSet();
    data.Append();
    const struct
    {
        // Codigo is limited to five characters and Notas, a memo, has no limit.
        const char *Campo;
        QVariant Valor;
        QString Texto;
    } casos[] = {
        {"Codigo", QString("AB"), "AB"},
        {"Codigo", QString("ABCDE"), "ABCDE"},
        {"Codigo", QString("ABCDEFG"), "ABCDE"},
        {"Codigo", 1234567, "12345"},
        {"Notas", QString("Línea 1\nLínea 2"), "Línea 1\nLínea 2"},
        {"Notas", QByteArray("A\xc3\xb1o"), "Año"},
        {"Notas", 42, "42"},
    };
    // All the values are written to the same appended row, each replacing the one before, so no
    // case needs a post.
    for (const auto &c : casos) {
        TField *campo = data.FieldByName(c.Campo);
        campo->SetValue(c.Valor);
        EXPECT_EQ(campo->AsString(), c.Texto) << c.Campo << " " << c.Valor.toString().toStdString();
        // The type is checked too: 42 put into a memo has to be stored as the text "42", not kept
        // as a number that merely prints alike.
        EXPECT_EQ(campo->Value().typeId(), QMetaType::QString) << c.Campo << " " << c.Valor.toString().toStdString();
    }
}

TEST(DataSet, AmountsReadExactlyAtTheirScale)
{
    Articles a;
    a.Fill();
    TField *price = a.data->FieldByName("Precio");
    a.data->Last();
    // AsCurrency shows four decimals however many the value has.
    EXPECT_EQ(price->AsCurrency().ToString(), "89.9000");
    EXPECT_EQ(price->AsBCD(), Decimal::FromString(u"89.9"));
    // Ten tenths add up to exactly one, as they never do in floating point.
    Decimal total;
    // Posts 0.0, 0.1 and so on up to 0.9 and reads each one back, so the sum is 0.1 × 45 = 4.5. An
    // error introduced by storing the amount in the row would make the exact comparison fail.
    for (int i = 0; i < 10; ++i) {
        a.data->Edit();
        price->SetAsCurrency(Decimal::FromString(u"0.1") * Decimal(i));
        a.data->Post();
        total += price->AsCurrency();
    }
    EXPECT_EQ(total, Decimal::FromString(u"4.5"));
    a.data->Edit();
    // The three decimals survive in AsBCD, and AsCurrency pads them to 12.3450.
    price->SetAsString("12,345");
    EXPECT_EQ(price->AsBCD().ToString(), "12.345");
    EXPECT_EQ(price->AsCurrency().ToString(), "12.3450");
    price->Clear();
    // Null reads as zero here as well.
    EXPECT_TRUE(price->AsCurrency().IsZero());
    // The description holds a word, which is no number, so the read throws instead of giving zero.
    EXPECT_THROW(a.data->FieldByName("Descripcion")->AsBCD(), EConvertError);
}

// AsBCD gives what a field holds, whatever it was written as, at a BCD field's decimals or else at the
// value's own; AsCurrency at four; AsFloat the nearest number.
TEST(DataSet, AsBCDReadsWhatEachFieldHolds)
{
    TClientDataSet data;
    // Persistent fields, as forms declare them: a BCD field's size is its decimals.
    for (const auto &[nombre, tipo, decimales] : {std::tuple{"Bcd2", TFieldType::ftBCD, 2},
                                                  {"Bcd", TFieldType::ftBCD, 0},
                                                  {"Flotante", TFieldType::ftFloat, 0},
                                                  {"Moneda", TFieldType::ftCurrency, 0},
                                                  {"Entero", TFieldType::ftInteger, 0}}) {
        data.AddFieldDef(nombre, tipo, decimales);
        // The fields are created before CreateDataSet, which then opens the dataset with them
        // already in place.
        new TField(nullptr, &data, nombre, tipo, decimales);
    }
    data.CreateDataSet();
    data.Append();
    // Halves are rounded away from zero when a scale applies: 12.345 at two decimals gives 12.35
    // and -0.005 gives -0.01. With a size of 0 the value keeps its own decimals, so
    // 98765432109876.54321 comes back whole from AsBCD and with four decimals from AsCurrency.
    const struct
    {
        const char *Campo;
        QVariant Valor;
        const char *Bcd;
        const char *Moneda;
        // The stored value is not rounded to the field's scale: the first row reads 12.35 as BCD
        // but still 12.345 here.
        double Numero;
    } casos[] = {
        {"Bcd2", Decimal::FromString(u"12.345").ToVariant(), "12.35", "12.3500", 12.345},
        {"Bcd2", Decimal::FromString(u"-0.005").ToVariant(), "-0.01", "-0.0100", -0.005},
        {"Bcd2", 7, "7.00", "7.0000", 7},
        {"Bcd2", QString("3,5"), "3.50", "3.5000", 3.5},
        {"Bcd", Decimal::FromString(u"98765432109876.54321").ToVariant(), "98765432109876.54321", "98765432109876.5432",
         98765432109876.54321},
        {"Flotante", Decimal::FromString(u"0.125").ToVariant(), "0.125", "0.1250", 0.125},
        {"Flotante", 2.75, "2.75", "2.7500", 2.75},
        {"Flotante", QString("1,5"), "1.5", "1.5000", 1.5},
        {"Moneda", Decimal::FromString(u"7.1").ToVariant(), "7.1", "7.1000", 7.1},
        {"Entero", 42, "42", "42.0000", 42},
        {"Entero", QVariant(), "0", "0.0000", 0},
    };
    for (const auto &c : casos) {
        TField *campo = data.FieldByName(c.Campo);
        campo->SetValue(c.Valor);
        EXPECT_EQ(campo->AsBCD().ToString().toStdString(), c.Bcd) << c.Campo << " " << c.Bcd;
        EXPECT_EQ(campo->AsCurrency().ToString().toStdString(), c.Moneda) << c.Campo << " " << c.Bcd;
        EXPECT_DOUBLE_EQ(campo->AsFloat(), c.Numero) << c.Campo << " " << c.Bcd;
    }
}

// AsDateTime gives what a date field holds (a date without its time), the empty date for Null, and reads a
// text field's date.
TEST(DataSet, AsDateTimeReadsWhatEachFieldHolds)
{
    TClientDataSet data;
    data.AddFieldDef("Momento", TFieldType::ftDateTime);
    data.AddFieldDef("Dia", TFieldType::ftDate);
    data.AddFieldDef("Hora", TFieldType::ftTime);
    data.AddFieldDef("Texto", TFieldType::ftString, 20);
    data.CreateDataSet();
    data.Append();
    const QDateTime momento(QDate(2024, 3, 5), QTime(10, 30));
    // A date field drops the time, so 05/03/2024 10:30 reads as midnight of that day. A time field
    // has no day of its own and is placed on the empty date. The text field is parsed when it is
    // read, and Null gives the empty date for both kinds of field.
    const struct
    {
        const char *Campo;
        QVariant Valor;
        QDateTime Leido;
    } casos[] = {
        {"Momento", momento, momento},
        {"Momento", QString("06/04/2025 8:15"), QDateTime(QDate(2025, 4, 6), QTime(8, 15))},
        {"Momento", QVariant(), TField::EmptyDate()},
        {"Dia", momento, QDateTime(QDate(2024, 3, 5), QTime(0, 0))},
        {"Dia", QString("31/12/2023"), QDateTime(QDate(2023, 12, 31), QTime(0, 0))},
        {"Hora", QString("8:15"), QDateTime(TField::EmptyDate().date(), QTime(8, 15))},
        {"Texto", QString("05/03/2024 10:30"), momento},
        {"Texto", QVariant(), TField::EmptyDate()},
    };
    for (const auto &c : casos) {
        TField *campo = data.FieldByName(c.Campo);
        campo->SetValue(c.Valor);
        EXPECT_EQ(campo->AsDateTime(), c.Leido) << c.Campo << " " << c.Valor.toString().toStdString();
    }
}

// The empty date is no date: a date or date-time holding it shows nothing,
// a time of that day still shows, and any other date shows as before.
TEST(DataSet, TheEmptyDateShowsAsNothing)
{
    TClientDataSet data;
    data.AddFieldDef("Momento", TFieldType::ftDateTime);
    data.AddFieldDef("Dia", TFieldType::ftDate);
    data.CreateDataSet();
    data.Append();
    // The same day that TField::EmptyDate stands for, written out so that the test does not lean
    // on that function.
    const QDate cero(1899, 12, 30);
    const struct
    {
        const char *Campo;
        QDateTime Valor;
        // Whether the display text must be empty. Midnight of the empty date shows nothing, but
        // 10:30 on that day still shows, and so does midnight of an ordinary date.
        bool Vacio;
    } casos[] = {
        {"Momento", QDateTime(cero, QTime(0, 0)), true},
        {"Dia", QDateTime(cero, QTime(0, 0)), true},
        {"Momento", QDateTime(cero, QTime(10, 30)), false},
        {"Momento", QDateTime(QDate(2026, 2, 3), QTime(0, 0)), false},
        {"Dia", QDateTime(QDate(2026, 2, 3), QTime(0, 0)), false},
    };
    for (const auto &c : casos) {
        TField *campo = data.FieldByName(c.Campo);
        campo->SetAsDateTime(c.Valor);
        EXPECT_EQ(campo->DisplayText().isEmpty(), c.Vacio)
            << c.Campo << " " << c.Valor.toString(Qt::ISODate).toStdString() << ": "
            << campo->DisplayText().toStdString();
    }
}

TEST(DataSet, TextHandlersSeparateDisplayFromEditText)
{
    Articles a;
    a.Fill();
    TField *price = a.data->FieldByName("Precio");
    price->SetDisplayFormat("#,##0.00 €");
    a.data->Last();
    a.data->Edit();
    price->SetAsFloat(1234.5);
    // Display text follows the format, with a point for thousands, a comma for decimals and two
    // places, while the edit text stays plain so that it can be typed over.
    EXPECT_EQ(price->DisplayText(), "1.234,50 €");
    EXPECT_EQ(price->Text(), "1234,5");
    // One handler serves both texts and the flag tells them apart. The display format no longer
    // plays a part, because the handler builds its text from AsString.
    price->SetOnGetText(
        [](TField *f, QString &text, bool display) { text = display ? "[" + f->AsString() + "]" : f->AsString(); });
    EXPECT_EQ(price->DisplayText(), "[1234,5]");
    EXPECT_EQ(price->Text(), "1234,5");
    // Takes over what typed text means. It stores through SetAsFloat and not SetText, which is the
    // call that brings control here. Typing "3" stores 3 × 2 = 6.
    price->SetOnSetText([](TField *f, const QString &text) { f->SetAsFloat(text.toDouble() * 2); });
    price->SetText("3");
    EXPECT_DOUBLE_EQ(price->AsFloat(), 6.0);
}

TEST(DataSet, OnValidateRejectsAndOnChangeFollowsAcceptedValues)
{
    Articles a;
    a.Fill();
    QStringList changes;
    TField *stock = a.data->FieldByName("Stock");
    // While this runs the field already reads as the proposed value, so the check sees -1 and not
    // the 5 it would replace.
    stock->SetOnValidate([](TField *f) {
        if (f->AsInteger() < 0)
            throw EDatabaseError("Stock negativo");
    });
    stock->SetOnChange([&](TField *f) { changes.append(f->AsString()); });
    a.data->Edit();
    stock->SetAsInteger(5);
    EXPECT_THROW(stock->SetAsInteger(-1), EDatabaseError);
    // The rejected value is taken back, leaving the last accepted one.
    EXPECT_EQ(stock->AsInteger(), 5);
    // OnChange runs after validation has passed, so -1 leaves no trace here.
    EXPECT_EQ(changes, QStringList{"5"});
}

TEST(DataSet, CalculatedAndLookupFields)
{
    TComponent form;
    auto *families = new TClientDataSet(&form);
    families->AddFieldDef("Familia", TFieldType::ftInteger);
    families->AddFieldDef("Nombre", TFieldType::ftString, 20);
    families->CreateDataSet();
    for (auto [code, name] : {std::pair{1, "Ferretería"}, std::pair{2, "Herramienta"}}) {
        families->Append();
        families->FieldByName("Familia")->SetAsInteger(code);
        families->FieldByName("Nombre")->SetAsString(name);
        families->Post();
    }
    auto *lines = new TClientDataSet(&form);
    new TField(&form, lines, "Familia", TFieldType::ftInteger);
    new TField(&form, lines, "Cantidad", TFieldType::ftInteger);
    new TField(&form, lines, "Precio", TFieldType::ftFloat);
    auto *total = new TField(&form, lines, "Total", TFieldType::ftFloat, 0, TFieldKind::fkCalculated);
    // For each row the Familia value is searched in the other dataset's Familia column and the
    // Nombre of the match is taken: 2 gives "Herramienta".
    auto *family = new TField(&form, lines, "NombreFamilia", TFieldType::ftString, 20, TFieldKind::fkLookup);
    family->SetLookupDataSet(families);
    family->SetKeyFields("Familia");
    family->SetLookupKeyFields("Familia");
    family->SetLookupResultField("Nombre");
    // Lets the test tell whether a calculation took place even when its result would be the same.
    int calcCalls = 0;
    lines->SetOnCalcFields([&](TDataSet *d) {
        ++calcCalls;
        d->FieldByName("Total")->SetAsFloat(d->FieldByName("Cantidad")->AsFloat() *
                                            d->FieldByName("Precio")->AsFloat());
    });
    lines->CreateDataSet();
    lines->Append();
    lines->FieldByName("Familia")->SetAsInteger(2);
    lines->FieldByName("Cantidad")->SetAsInteger(3);
    lines->FieldByName("Precio")->SetAsFloat(1.5);
    EXPECT_DOUBLE_EQ(total->AsFloat(), 4.5); // recalculated as the fields change
    EXPECT_EQ(family->AsString(), "Herramienta");
    lines->Post();
    EXPECT_DOUBLE_EQ(total->AsFloat(), 4.5);
    EXPECT_THROW(total->SetAsFloat(1), EDatabaseError); // outside OnCalcFields, in browse state
    // With AutoCalcFields off, editing a field does not recalculate until the row is posted.
    lines->SetAutoCalcFields(false);
    lines->Edit();
    const int before = calcCalls;
    lines->FieldByName("Cantidad")->SetAsInteger(10);
    // The quantity is already 10 while the total still belongs to the old one; the post below
    // brings it to 10 × 1.5 = 15.
    EXPECT_EQ(calcCalls, before);
    lines->Post();
    EXPECT_DOUBLE_EQ(total->AsFloat(), 15.0);
    // The lookup dataset may go away: the field then reads Null.
    delete families;
    // Has the row worked out again now that there is nothing to look up in. The lookup field must
    // have dropped its pointer to the deleted dataset by then.
    lines->Refresh();
    EXPECT_TRUE(family->IsNull());
}

// A row's calculation looks up through the lookup fields the dataset has now: one taken away no longer writes
// into the slot of the field that took its place, and one added is looked up.
TEST(DataSet, LookupFieldsFollowTheFieldsTheDataSetHas)
{
    TComponent form;
    auto *families = new TClientDataSet(&form);
    families->AddFieldDef("Familia", TFieldType::ftInteger);
    families->AddFieldDef("Nombre", TFieldType::ftString, 20);
    families->CreateDataSet();
    families->Append();
    families->FieldByName("Familia")->SetAsInteger(1);
    families->FieldByName("Nombre")->SetAsString("Ferretería");
    families->Post();
    // The same lookup is set up for the field that is taken away and for the one added later, so
    // only their membership of the dataset differs.
    const auto buscaFamilia = [&](TField *field) {
        field->SetLookupDataSet(families);
        field->SetKeyFields("Familia");
        field->SetLookupKeyFields("Familia");
        field->SetLookupResultField("Nombre");
    };
    TClientDataSet lines;
    new TField(nullptr, &lines, "Familia", TFieldType::ftInteger);
    // Has no owner component and is detached from the dataset halfway through, so the test holds
    // it itself.
    std::unique_ptr<TField> quitado(
        new TField(nullptr, &lines, "Quitado", TFieldType::ftString, 20, TFieldKind::fkLookup));
    buscaFamilia(quitado.get());
    // Calculated, but no OnCalcFields handler is set, so nothing should ever write to it. It
    // stands right after the field that is removed and moves up into its place.
    TField *aviso = new TField(nullptr, &lines, "Aviso", TFieldType::ftString, 20, TFieldKind::fkCalculated);
    const auto anadeLinea = [&] {
        lines.Append();
        lines.FieldByName("Familia")->SetAsInteger(1);
        lines.Post();
    };
    lines.CreateDataSet();
    anadeLinea();
    EXPECT_EQ(quitado->AsString(), "Ferretería");
    // The set of fields is changed while the dataset is closed, and Open then works with the new
    // one.
    lines.Close();
    quitado->SetDataSet(nullptr);
    TField *anadido = new TField(nullptr, &lines, "Anadido", TFieldType::ftString, 20, TFieldKind::fkLookup);
    buscaFamilia(anadido);
    lines.Open();
    anadeLinea();
    // Would hold "Ferretería" if the removed lookup field were still being filled in at its old
    // position.
    EXPECT_TRUE(aviso->IsNull());
    EXPECT_EQ(anadido->AsString(), "Ferretería");
}

// Each calculation starts from Null: a handler that sets a field only for some rows leaves it Null on the others,
// whatever the row showed before.
TEST(DataSet, ACalculationStartsFromNull)
{
    TClientDataSet lines;
    TField *cantidad = new TField(nullptr, &lines, "Cantidad", TFieldType::ftInteger);
    TField *aviso = new TField(nullptr, &lines, "Aviso", TFieldType::ftString, 10, TFieldKind::fkCalculated);
    // Changed between steps to alter what the handler would decide without touching the row, which
    // reveals whether a step really calculates again.
    int limite = 10;
    // Sets the field on one branch only. It never clears it, so the Null on other rows has to come
    // from the dataset.
    lines.SetOnCalcFields([&](TDataSet *) {
        if (cantidad->AsInteger() > limite)
            aviso->SetAsString("Mucho");
    });
    lines.CreateDataSet();
    // Both quantities are above 10, so both rows start out with the notice.
    for (int valor : {20, 30}) {
        lines.Append();
        cantidad->SetAsInteger(valor);
        lines.Post();
    }
    // The steps run in order on the first row. Lowering the quantity to 5 removes the notice at
    // once and the post keeps it away; 50 brings it back. With the limit at 100, leaving the row
    // and returning clears it, Edit under a limit of 10 sets it again, and Cancel under 100 clears
    // it once more.
    const struct
    {
        const char *Paso;
        std::function<void()> Hacer;
        const char *Aviso; // null: no value
    } pasos[] = {
        {"primera fila", [&] { lines.First(); }, "Mucho"},
        {"rebajada al editar", [&] { lines.Edit(), cantidad->SetAsInteger(5); }, nullptr},
        {"rebajada y grabada", [&] { lines.Post(); }, nullptr},
        {"subida y grabada", [&] { lines.Edit(), cantidad->SetAsInteger(50), lines.Post(); }, "Mucho"},
        {"otro limite, ida y vuelta", [&] { limite = 100, lines.Next(), lines.Prior(); }, nullptr},
        {"editada sin cambios", [&] { limite = 10, lines.Edit(); }, "Mucho"},
        {"cancelada", [&] { limite = 100, lines.Cancel(); }, nullptr},
    };
    for (const auto &p : pasos) {
        p.Hacer();
        EXPECT_EQ(aviso->IsNull(), p.Aviso == nullptr) << p.Paso;
        EXPECT_EQ(aviso->AsString(), p.Aviso ? p.Aviso : "") << p.Paso;
    }
}

// Rows are calculated when they are first read: a grid drawing loaded rows it never scrolled to shows each one's own
// calculated value.
TEST(DataSet, ARowReadWithoutScrollingShowsItsOwnCalculatedValue)
{
    TComponent form;
    auto *stored = new TClientDataSet(&form);
    stored->AddFieldDef("Cantidad", TFieldType::ftInteger);
    stored->CreateDataSet();
    for (int quantity : {1, 2, 3}) {
        stored->Append();
        stored->FieldByName("Cantidad")->SetAsInteger(quantity);
        stored->Post();
    }
    auto *provider = new TDataSetProvider(&form);
    // The rows arrive through a provider, already complete, so they have never been appended or
    // posted in the dataset under test.
    provider->SetDataSet(stored);
    auto *lines = new TClientDataSet(&form);
    new TField(&form, lines, "Cantidad", TFieldType::ftInteger);
    auto *twice = new TField(&form, lines, "Doble", TFieldType::ftInteger, 0, TFieldKind::fkCalculated);
    lines->SetOnCalcFields(
        [](TDataSet *d) { d->FieldByName("Doble")->SetAsInteger(2 * d->FieldByName("Cantidad")->AsInteger()); });
    lines->SetProvider(provider);
    lines->Open();
    QList<int> drawn;
    // Rows are reached through ReadRecordAt alone and the cursor stays where Open left it. A value
    // calculated just for the current row would appear three times instead of 2, 4 and 6.
    for (int row = 0; row < lines->RecordCount(); ++row)
        lines->ReadRecordAt(row, [&] { drawn.append(twice->AsInteger()); });
    EXPECT_EQ(drawn, (QList<int>{2, 4, 6}));
}

// Values of one kind and of mixed kinds order alike: by number, by date, or by text (case aside when asked).
TEST(DataSet, CompareValuesOrdersByKind)
{
    const Decimal cheap = Decimal::FromString(u"1.50"), dear = Decimal::FromString(u"10.25");
    const QDateTime early(QDate(2026, 3, 5), QTime(7, 0)), late(QDate(2026, 3, 5), QTime(8, 0));
    // Mixed numeric kinds are compared as numbers, so 10.25 is above the integer 10, and 1.50
    // equals 1.5000 whatever the scale. Texts go character by character, which puts "10" before
    // "9" and capitals before small letters. Null comes before a value, and a NaN compares as
    // equal to 1.0.
    const struct
    {
        QVariant a, b;
        bool caseInsensitive;
        int sign;
    } cases[] = {
        {2, 10, false, -1},
        {10, 2, false, 1},
        {7, 7, false, 0},
        {2.5, 10.0, false, -1},
        {10.0, 2.5, false, 1},
        {0.1, 0.1, false, 0},
        {qQNaN(), 1.0, false, 0},
        {QVariant::fromValue(cheap), QVariant::fromValue(dear), false, -1},
        {QVariant::fromValue(dear), QVariant::fromValue(cheap), false, 1},
        {QVariant::fromValue(cheap), QVariant::fromValue(Decimal::FromString(u"1.5000")), false, 0},
        {QVariant::fromValue(dear), 10, false, 1},
        {2, 10.5, false, -1},
        {QString("abc"), QString("abd"), false, -1},
        {QString("b"), QString("a"), false, 1},
        {QString("ABC"), QString("abc"), false, -1},
        {QString("ABC"), QString("abc"), true, 0},
        {QString("10"), QString("9"), false, -1},
        {early, late, false, -1},
        {late, early, false, 1},
        {QVariant(), 1, false, -1},
        {QString("a"), QVariant(), false, 1},
        {QVariant(), QVariant(), false, 0},
    };
    for (const auto &c : cases) {
        const int result = TDataSet::CompareValues(c.a, c.b, c.caseInsensitive);
        // Reduced to -1, 0 or 1, because callers may rely on the sign of the result but not on its
        // size.
        EXPECT_EQ((result > 0) - (result < 0), c.sign)
            << c.a.toString().toStdString() << " / " << c.b.toString().toStdString();
    }
}

// Null is the empty value, one made null of its type and a null pointer; an empty text, a zero or a false is a value.
TEST(DataSet, NullIsTheEmptyValueOrOneMadeNull)
{
    // Exists only to give the pointer case a real address.
    QObject object;
    const struct
    {
        const char *name;
        QVariant value;
        bool null;
    } cases[] = {
        {"empty", QVariant(), true},
        {"int made null", QVariant(QMetaType::fromType<int>()), true},
        {"text made null", QVariant(QMetaType::fromType<QString>()), true},
        {"nullptr", QVariant::fromValue(nullptr), true},
        {"null pointer", QVariant::fromValue<QObject *>(nullptr), true},
        {"pointer", QVariant::fromValue<QObject *>(&object), false},
        {"empty text", QString(), false},
        {"zero", 0, false},
        {"false", false, false},
        {"zero amount", QVariant::fromValue(Decimal()), false},
        {"empty date", TField::EmptyDate(), false},
    };
    for (const auto &c : cases) {
        // Null equals Null and sorts before a value, so comparing with an empty variant tells the
        // two apart: 0 for Null, 1 for a value. The line below swaps the sides to check that the
        // order is consistent.
        EXPECT_EQ(TDataSet::CompareValues(c.value, QVariant(), false), c.null ? 0 : 1) << c.name;
        EXPECT_EQ(TDataSet::CompareValues(QVariant(), c.value, false), c.null ? 0 : -1) << c.name;
    }
}

TEST(DataSet, LocateWithPartialAndCaseInsensitiveOptions)
{
    Articles a;
    a.Fill();
    struct Case
    {
        QString fields;
        QVariant values;
        // Empty options ask for the whole text with its case. loPartialKey accepts the start of a
        // text, so "Tala" finds "Taladro", and both options together let "ta" find it too.
        TLocateOptions options;
        QString found; // empty: not found
    };
    // Several fields take a list with one value each, in the order of the names, and all must
    // match the same row: 50 belongs to C3, so 50 with "A1" finds nothing. A text that is no
    // number, such as "muchos", is simply not found and raises no error.
    const Case cases[] = {
        {"Descripcion", "tuerca", {}, "B2"},
        {"Descripcion", "TUERCA", {}, ""},
        {"Descripcion", "TUERCA", loCaseInsensitive, "B2"},
        {"Descripcion", "Tala", {}, ""},
        {"Descripcion", "Tala", loPartialKey, "D4"},
        {"Descripcion", "ta", loPartialKey | loCaseInsensitive, "D4"},
        {"Stock;Codigo", QVariantList{50, "C3"}, {}, "C3"},
        {"Stock;Codigo", QVariantList{50, "A1"}, {}, ""},
        {"Stock", QVariant(), {}, "D4"},
        {"Precio", "0,25", {}, "B2"},
        {"Stock", "muchos", {}, ""},
    };
    for (const Case &c : cases) {
        // Starts from row 1 each time, so that a failed search can be recognised by the cursor
        // still being there.
        a.data->First();
        const bool found = a.data->Locate(c.fields, c.values, c.options);
        EXPECT_EQ(found, !c.found.isEmpty()) << c.fields.toStdString() << " " << c.values.toString().toStdString();
        if (found)
            EXPECT_EQ(a.data->FieldByName("Codigo")->AsString(), c.found);
        else
            EXPECT_EQ(a.data->RecNo(), 1); // a failed search does not move
    }
    EXPECT_EQ(a.data->Lookup("Codigo", "C3", "Descripcion").toString(), "Arandela");
    // Asking for several result fields gives a list in the order requested; a single field gives
    // the bare value.
    EXPECT_EQ(a.data->Lookup("Codigo", "C3", "Descripcion;Stock").toList(), (QVariantList{"Arandela", 50}));
    EXPECT_TRUE(a.data->Lookup("Codigo", "ZZ", "Descripcion").isNull());
    // Lookup returns values without moving the cursor, unlike Locate.
    EXPECT_EQ(a.data->RecNo(), 1);
}

// The searched value is made the field's kind once for all the rows: each case is one such a value could get wrong.
TEST(DataSet, LocateKeyOfTheFieldsKind)
{
    Articles a;
    a.Fill();
    struct Case
    {
        const char *name;
        QString fields;
        QVariant values;
        QString found; // empty: not found
    };
    // A key that cannot be converted must match nothing, and above all must not turn into Null,
    // which would find D4 with its empty stock. The value 1 << 40 does not fit in 32 bits and its
    // low 32 bits are zero, so cutting it short would wrongly find B2. In a key of two fields, one
    // bad part is enough to find nothing.
    const Case cases[] = {
        {"blank number finds no empty stock", "Stock", " ", ""},
        {"null finds the empty stock", "Stock", QVariant(), "D4"},
        {"number as text", "Stock", " 50 ", "C3"},
        {"zero as text", "Stock", "0", "B2"},
        {"out of range finds no empty stock", "Stock", QVariant(qint64(1) << 40), ""},
        {"not a number", "Stock", "muchos", ""},
        {"amount from a double", "Precio", 89.9, "D4"},
        {"amount from an integer text", "Precio", "0,5", "A1"},
        {"date as text", "Alta", "31/12/2023", "C3"},
        {"a bad key of two", "Stock;Codigo", QVariantList{"x", "D4"}, ""},
        {"a blank key of two", "Stock;Codigo", QVariantList{" ", "D4"}, ""},
        {"two kinds", "Precio;Stock", QVariantList{"0,1", "50"}, "C3"},
    };
    for (const Case &c : cases) {
        a.data->First();
        const bool found = a.data->Locate(c.fields, c.values, {});
        EXPECT_EQ(found, !c.found.isEmpty()) << c.name;
        if (found) {
            EXPECT_EQ(a.data->FieldByName("Codigo")->AsString(), c.found) << c.name;
        }
        // Lookup has to treat the key as Locate does. When nothing matches it gives Null, whose
        // text is empty like the expected one.
        EXPECT_EQ(a.data->Lookup(c.fields, c.values, "Codigo").toString(), c.found) << c.name;
    }
}

TEST(DataSet, NavigationFlagsOfTheLoadedRows)
{
    Articles a;
    a.Fill();
    EXPECT_TRUE(a.data->Bof());
    EXPECT_FALSE(a.data->Eof());
    // Already on the first row, so the move has nowhere to go and raises no error.
    a.data->Prior();
    EXPECT_TRUE(a.data->Bof());
    // Returns the rows actually moved: 2 from row 1 to row 3, then 1 of the 10 asked for, since
    // row 4 is the last, and then 0.
    EXPECT_EQ(a.data->MoveBy(2), 2);
    EXPECT_FALSE(a.data->Bof());
    EXPECT_EQ(a.data->RecNo(), 3);
    EXPECT_EQ(a.data->MoveBy(10), 1);
    EXPECT_TRUE(a.data->Eof());
    EXPECT_EQ(a.data->MoveBy(1), 0);
    a.data->SetRecNo(2);
    EXPECT_EQ(a.data->FieldByName("Codigo")->AsString(), "B2");
    EXPECT_EQ(a.data->RecordCount(), 4);
    EXPECT_FALSE(a.data->IsEmpty());
    a.data->EmptyDataSet();
    EXPECT_TRUE(a.data->IsEmpty());
    // With no rows the cursor is at both ends at once, so a loop that runs until Eof ends before
    // its first pass.
    EXPECT_TRUE(a.data->Bof() && a.data->Eof());
}

TEST(DataSet, BookmarksStayOnTheirRowAndDieWithIt)
{
    Articles a;
    a.Fill();
    a.data->Next();
    a.data->Next();
    // Taken on the third row; the bookmark must follow the row itself and not its number.
    const TBookmark c3 = a.data->GetBookmark();
    a.data->First();
    const TBookmark a1 = a.data->GetBookmark();
    a.data->Insert(); // rows before the marked one do not move the mark
    a.data->FieldByName("Codigo")->SetAsString("0");
    a.data->Post();
    ASSERT_TRUE(a.data->BookmarkValid(c3));
    a.data->GotoBookmark(c3);
    EXPECT_EQ(a.data->FieldByName("Codigo")->AsString(), "C3");
    // Bookmarks are compared by the position of their rows, so A1 comes before C3 although its
    // bookmark was taken later.
    EXPECT_LT(a.data->CompareBookmarks(a1, c3), 0);
    // The cursor is on C3 after the jump, so this removes the marked row and its bookmark can no
    // longer be used.
    a.data->Delete();
    EXPECT_FALSE(a.data->BookmarkValid(c3));
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { a.data->GotoBookmark(c3); }), "Record not found");
    // Zero stands for no bookmark, so a default value is never taken for a row.
    EXPECT_FALSE(a.data->BookmarkValid(0));
}

TEST(DataSet, LocalFilterExpressions)
{
    Articles a;
    a.Fill();
    struct Case
    {
        QString filter;
        TFilterOptions options;
        QStringList codes;
    };
    // D4 has no stock, so neither "Stock > 0" nor "Stock = 0" accepts it and IS NULL has to be
    // asked for. In LIKE, % stands for several characters and _ for one: "%n_llo" fits "Tornillo".
    // With =, a final * accepts texts that begin alike, unless foNoPartialCompare makes it an
    // ordinary character. A doubled quote is one quote inside a text.
    const Case cases[] = {
        {"Stock > 0", {}, {"A1", "C3"}},
        {"Stock = 0 OR Stock IS NULL", {}, {"B2", "D4"}},
        {"(Precio >= 0,25) AND (Precio <= 1)", {}, {"A1", "B2"}},
        {"Descripcion LIKE 'T%'", {}, {"A1", "D4"}},
        {"Descripcion LIKE 't%'", foCaseInsensitive, {"A1", "B2", "D4"}},
        {"Descripcion LIKE '%n_llo'", {}, {"A1"}},
        {"Descripcion = 'Ta*'", {}, {"D4"}},
        {"Descripcion = 'Ta*'", foNoPartialCompare, {}},
        {"NOT (Codigo = 'A1') AND Stock IS NOT NULL", {}, {"B2", "C3"}},
        {"Alta >= '01/01/2024' AND [Codigo] <> 'D4'", {}, {"A1", "B2"}},
        {"Descripcion = 'O''Brien'", {}, {}},
        {"Stock <> NULL", {}, {"A1", "B2", "C3"}},
    };
    for (const Case &c : cases) {
        a.data->SetFilterOptions(c.options);
        a.data->SetFilter(c.filter);
        a.data->SetFiltered(true);
        EXPECT_EQ(a.Codes(), c.codes) << c.filter.toStdString();
        // Switched off after each case, so the next filter and its options are set while no filter
        // is active.
        a.data->SetFiltered(false);
    }
    EXPECT_EQ(a.Codes().size(), 4);
    // The unfinished text is accepted here, while filtering is off; the error comes when the
    // filter is switched on.
    a.data->SetFilter("Stock >");
    EXPECT_THROW(a.data->SetFiltered(true), EDatabaseError);
    EXPECT_FALSE(a.data->Filtered()); // a filter that cannot apply is not left switched on
    EXPECT_EQ(a.Codes().size(), 4);
    a.data->SetFilter("Nada = 1");
    EXPECT_EQ(MessageOf<EDatabaseError>([&] { a.data->SetFiltered(true); }), "Field 'Nada' not found");
}

TEST(DataSet, OnFilterRecordCombinesWithTheFilterText)
{
    Articles a;
    a.Fill();
    a.data->SetOnFilterRecord([](TDataSet *d, bool &accept) { accept = d->FieldByName("Precio")->AsFloat() < 1; });
    a.data->SetFilter("Stock > 0 OR Stock IS NULL");
    a.data->SetFiltered(true);
    // Both conditions must accept a row. The handler keeps A1, B2 and C3, whose prices are below
    // 1, the text keeps A1, C3 and D4, and the two share A1 and C3.
    EXPECT_EQ(a.Codes(), (QStringList{"A1", "C3"}));
    EXPECT_EQ(a.data->RecordCount(), 2);
}

TEST(DataSet, MemoryDatasetSortsBothWays)
{
    Articles a;
    a.Fill();
    a.data->SetIndexFieldNames("Descripcion");
    EXPECT_EQ(a.Codes(), (QStringList{"C3", "D4", "A1", "B2"})); // case-sensitive: lower case last
    a.data->AddIndex("PorPrecioDesc", "Precio", ixDescending);
    a.data->SetIndexName("PorPrecioDesc");
    // From the highest price down: 89.9, 0.5, 0.25 and 0.1.
    EXPECT_EQ(a.Codes(), (QStringList{"D4", "A1", "B2", "C3"}));
    a.data->AddIndex("StockYFecha", "Stock;Alta", {}, "Alta");
    a.data->SetIndexName("StockYFecha");
    // The four stocks are Null, 0, 50 and 100, all different, so the first field settles the order
    // on its own.
    EXPECT_EQ(a.Codes(), (QStringList{"D4", "B2", "C3", "A1"})); // Null first
    // A posted row takes its place in the order.
    a.data->SetIndexFieldNames("Codigo");
    a.data->Append();
    a.data->FieldByName("Codigo")->SetAsString("B3");
    a.data->Post();
    // The row was opened at the end, but once posted B3 belongs between B2 and C3, and the cursor
    // goes with it.
    EXPECT_EQ(a.data->RecNo(), 3);
    EXPECT_EQ(a.Codes(), (QStringList{"A1", "B2", "B3", "C3", "D4"}));
    // 0.5 + 0.25 + 0.1 + 89.9 = 90.75; the new row has no price and adds nothing.
    EXPECT_DOUBLE_EQ(a.data->AggregateValue("SUM(Precio)").toDouble(), 90.75);
    // Counts values and not rows: of the five rows, D4 and B3 have no stock.
    EXPECT_EQ(a.data->AggregateValue("COUNT(Stock)").toInt(), 3);
    EXPECT_EQ(a.data->AggregateValue("MAX(Codigo)").toString(), "D4");
    // Null is left out of the divisor as well: (100 + 0 + 50) / 3 = 50. The function name is
    // accepted in lower case.
    EXPECT_DOUBLE_EQ(a.data->AggregateValue("avg(Stock)").toDouble(), 50.0);
}

TEST(DataSet, RowsLoadedInTheIndexOrderStayAndAnyRowOutOfPlaceIsSorted)
{
    struct Fila
    {
        const char *Codigo;
        int Stock;
        double Precio;
    };
    const struct
    {
        const char *Caso;
        std::vector<Fila> Filas;
        TIndexOptions Opciones;
        QStringList Esperado;
    } casos[] = {
        {"in order, ties kept as loaded", {{"E1", 1, 1}, {"E2", 1, 1}, {"F", 2, 0}}, {}, {"E1", "E2", "F"}},
        {"the last pair out of place on the second field only",
         {{"A", 1, 2}, {"B", 2, 5}, {"C", 2, 3}},
         {},
         {"A", "C", "B"}},
        {"the first row out of place", {{"X", 3, 0}, {"Y", 1, 0}, {"Z", 2, 0}}, {}, {"Y", "Z", "X"}},
        {"ascending rows under a descending index", {{"P", 1, 1}, {"Q", 2, 1}}, ixDescending, {"Q", "P"}},
    };
    for (const auto &c : casos) {
        Articles a;
        a.data->CreateDataSet();
        for (const Fila &f : c.Filas)
            a.Add(f.Codigo, "x", f.Precio, f.Stock, QDate(2024, 1, 1));
        // Turns the added rows into the dataset's base data, so they count as loaded rows and not
        // as pending inserts when the index is applied.
        a.data->MergeChangeLog();
        a.data->AddIndex("Orden", "Stock;Precio", c.Opciones);
        a.data->SetIndexName("Orden");
        EXPECT_EQ(a.Codes(), c.Esperado) << c.Caso;
    }
}

TEST(DataSet, ChangeLogCountsAndCancels)
{
    Articles a;
    a.Fill();
    a.data->Edit();
    a.data->FieldByName("Stock")->SetAsInteger(1);
    a.data->Post();
    a.data->Edit();
    a.data->FieldByName("Stock")->SetAsInteger(2);
    a.data->Post();
    a.data->Last();
    a.data->Delete();
    a.data->Append();
    a.data->FieldByName("Codigo")->SetAsString("N");
    a.data->Post();
    a.data->Delete(); // an inserted row deleted again leaves no change
    // Changes are counted by row: A1 edited twice is one, the deleted D4 is the other, and the row
    // added and deleted again is none.
    EXPECT_EQ(a.data->ChangeCount(), 2);
    a.data->CancelUpdates();
    EXPECT_EQ(a.data->ChangeCount(), 0);
    // Goes back to the value from before both edits, 100, and not to the 1 of the first post.
    EXPECT_EQ(a.data->Lookup("Codigo", "A1", "Stock").toInt(), 100);
    EXPECT_EQ(a.Codes().size(), 4);
}

TEST(DataSet, ComponentHandlerRunsInFrontOfTheFormsOne)
{
    Articles a;
    a.Fill();
    QStringList log;
    a.data->SetOnNewRecord([&](TDataSet *) { log.append("form"); });
    // The component keeps the form's handler and calls it after its own.
    TDataSetNotifyEvent formHandler = a.data->OnNewRecord();
    a.data->SetOnNewRecord([&log, formHandler](TDataSet *d) {
        log.append("component");
        d->FieldByName("Stock")->SetAsInteger(1);
        // The form may have set no handler, and calling an empty one would throw.
        if (formHandler)
            formHandler(d);
    });
    a.data->Append();
    EXPECT_EQ(log, (QStringList{"component", "form"}));
    EXPECT_EQ(a.data->FieldByName("Stock")->AsInteger(), 1);
    EXPECT_FALSE(a.data->Modified()); // values set by OnNewRecord do not count as the user's changes
}

TEST(DataSet, BlobAndMemoFieldsLoadFromAndSaveToFiles)
{
    qvn::test::TempFolder folder;
    TClientDataSet data;
    data.AddFieldDef("Foto", TFieldType::ftBlob);
    data.AddFieldDef("Notas", TFieldType::ftMemo);
    data.CreateDataSet();
    data.Append();
    // The length is given because the data contains a zero byte; taken as a C string it would end
    // after four of the seven bytes.
    const QByteArray bytes("\x89PNG\0\x01\x02", 7);
    data.FieldByName("Foto")->LoadFromFile(folder.Write("in.png", bytes));
    // A memo reads the file as text, while the blob above takes its bytes as they are, so the
    // accented letters have to survive the trip through QString and back.
    data.FieldByName("Notas")->LoadFromFile(folder.Write("in.txt", "Línea 1\nLínea 2"));
    data.Post();
    data.FieldByName("Foto")->SaveToFile(folder.File("out.png"));
    data.FieldByName("Notas")->SaveToFile(folder.File("out.txt"));
    EXPECT_EQ(folder.Read("out.png"), bytes);
    EXPECT_EQ(QString::fromUtf8(folder.Read("out.txt")), "Línea 1\nLínea 2");
    // The folder does not exist, and a file that cannot be written has to be reported as a
    // database error instead of passing unnoticed.
    EXPECT_THROW(data.FieldByName("Foto")->SaveToFile(folder.File("no/such/dir/x")), EDatabaseError);
}

TEST(DataSet, FieldAndDatasetPropertiesByName)
{
    Articles a;
    a.Fill();
    TField *price = a.data->FieldByName("Precio");
    price->WriteProperty("DisplayLabel", "Precio unitario");
    price->WriteProperty("Visible", false);
    EXPECT_EQ(price->ReadProperty("DisplayLabel").toString(), "Precio unitario");
    EXPECT_FALSE(price->Visible());
    // Setting the text alone filters nothing; the next write switches it on, leaving the two rows
    // with stock, A1 and C3.
    a.data->WriteProperty("Filter", "Stock > 0");
    a.data->WriteProperty("Filtered", true);
    EXPECT_EQ(a.data->ReadProperty("RecordCount").toInt(), 2);
    // Writing false to Active closes the dataset, the same as calling Close.
    a.data->WriteProperty("Active", false);
    EXPECT_FALSE(a.data->Active());
}

TEST(DataSet, GridReadsOtherRowsWithoutScrollingOrLosingTheEdit)
{
    Articles a;
    a.Fill();
    QStringList log;
    qvn::test::LogEvents(a.data, log);
    TField *text = a.data->FieldByName("Descripcion");
    // Turns the text to capitals, so the results also prove that OnGetText is applied to the rows
    // drawn and not only to the current one.
    text->SetOnGetText([](TField *f, QString &t, bool) { t = f->AsString().toUpper(); });
    a.data->Next();
    // Discards the scroll events of Next, so that any event caused by the drawing would stand out.
    log.clear();
    a.data->Edit();
    text->SetAsString("Editada");
    QStringList drawn;
    // Visits all the rows, the one being edited included, as a grid does when it repaints.
    for (int row = 0; row < a.data->RecordCount(); ++row)
        a.data->ReadRecordAt(row, [&] {
            drawn.append(text->DisplayText());
            EXPECT_THROW(text->SetAsString("x"), EDatabaseError); // drawing never writes
        });
    // The second row is drawn as stored, "TUERCA", and not as the unposted "Editada".
    EXPECT_EQ(drawn, (QStringList{"TORNILLO", "TUERCA", "ARANDELA", "TALADRO"}));
    EXPECT_EQ(text->DisplayText(), "EDITADA"); // the edit is still the current row
    // Drawing four rows raised no scroll event and did not post the edit.
    EXPECT_EQ(log, (QStringList{"BeforeEdit", "AfterEdit"}));
    a.data->Cancel();
    a.data->Insert();
    // Counted from zero: the cursor is on B2, so the new row will stand at index 1. With no
    // insertion under way the result is -1.
    EXPECT_EQ(a.data->InsertIndex(), 1);
    a.data->Cancel();
    EXPECT_EQ(a.data->InsertIndex(), -1);
}
