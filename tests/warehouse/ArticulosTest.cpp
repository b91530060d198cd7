// The article master: the pages the warehouse switches show, the checks
// before a post, the tariffs' numbering, the movement it generates, the
// search by any code, the deletion that takes the article's rows with it or
// nothing, the detail rows it checks, cancels and duplicates, and the
// batches and versions it shows.
#include "FormsAlmacenFixture.h"

#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/base/Exception.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/Grids.h>
#include <platform/ui/Menus.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/Almaarti.h>
#include <warehouse/MDAlmacen.h>

using namespace qvn;
using namespace qvn::test;

namespace {

// Tests lay down their parameters and rows first and call Abrir afterwards, so the form opens on
// data that is already there. The helpers share the form pointer and the recorded messages of the
// base fixture, which is why the tests clear Mostrados before the step they want to judge.
class Articulos : public FormsAlmacenFixture
{
protected:
    // Starts from one row with its six switches at NO and applies the assignments on top, so a
    // test names just what it turns on and nothing set by an earlier call survives. The text goes
    // into the UPDATE as it stands and must be a valid SET list; an empty one leaves the switches
    // off.
    void Parametros(const QString &Asignaciones)
    {
        Empresa(QStringLiteral("DELETE FROM PARAALMA"));
        Empresa(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                               "ControlUbicaciones, MontajeAutomatico, CalcularCodigoEAN) "
                               "VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO', 'NO')"));
        if (!Asignaciones.isEmpty())
            Empresa(QStringLiteral("UPDATE PARAALMA SET ") + Asignaciones);
        // The row was replaced by direct SQL, behind the back of the data module's own table, so
        // that table has to be read again before the form consults it.
        TModuloDatos::RefrescarTabla(MDAlmacen->Parametros);
    }
    // The code doubles as the description, which lets a test recognise a looked-up description by
    // the code alone. It is bound as a parameter, so O'RING needs no doubled quote here, unlike in
    // the statements that write it as a literal.
    void Articulo(const QString &Codigo)
    {
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion, TipoIVA) VALUES (?, ?, 1)"),
                {Codigo, Codigo});
    }
    // Keeps the form in the member that Campo and Grabar use, so they may be called only after
    // this one. The pointer is also returned so that the caller can stop the test with ASSERT_TRUE
    // if the form did not open.
    TfALMAARTI *Abrir()
    {
        form = AbrirForm<TfALMAARTI>(QStringLiteral("fALMAARTI"));
        return form;
    }
    TField *Campo(const char *Nombre) { return form->Table1->FieldByName(QString::fromUtf8(Nombre)); }
    // The article being added gets these values and is posted; the warnings it gave.
    QStringList Grabar(const QString &Codigo, const QList<QPair<const char *, QString>> &Valores)
    {
        form->AgregarClick(nullptr);
        Campo("Codigo")->SetAsString(Codigo);
        for (const auto &[campo, valor] : Valores)
            Campo(campo)->SetAsString(valor);
        // Drops what the adding and the field changes may have shown, so that the list returned
        // holds the messages of the post alone.
        mensajes.Mostrados.clear();
        form->pbConformeClick(nullptr);
        const QStringList avisos = mensajes.Textos();
        // A refused post leaves the new record pending, and the next case could not start from it.
        // After an accepted post the cancel does no harm: the callers find the stored row
        // afterwards. The messages are copied before it, so none of its own get in.
        form->pbCancelarClick(nullptr);
        return avisos;
    }
    // A NULL and a missing row both read as an empty string, so an expected "" also stands for an
    // article that was not stored. Where the difference matters the test has to ask something
    // else, such as the length.
    QString Valor(const QString &Consulta, const QVariantList &Valores = {})
    {
        return EscalarEmpresa(Consulta, Valores).toString();
    }
    // Null until Abrir has run.
    TfALMAARTI *form = nullptr;
};

} // namespace

TEST_F(Articulos, PagesFollowTheWarehouseSwitches)
{
    // Four pages follow one switch each, while PaginaAlmacenLote needs two: it stays hidden with
    // warehouses alone or batches alone and appears in the fourth case, where both are SI.
    const struct
    {
        const char *asignaciones;
        bool almacenes, lotes, versiones, ubicaciones, almacenLote;
    } casos[] = {
        {"ControlAlmacenes = 'NO'", false, false, false, false, false},
        {"ControlAlmacenes = 'SI'", true, false, false, false, false},
        {"ControlNumeroLote = 'SI'", false, true, false, false, false},
        {"ControlAlmacenes = 'SI', ControlNumeroLote = 'SI'", true, true, false, false, true},
        {"ControlVersion = 'SI', ControlUbicaciones = 'SI'", false, false, true, true, false},
    };
    for (const auto &c : casos) {
        // The parameters change before the form is opened and the form is closed at the end of the
        // round, so each case shows what the opening makes of its own switches.
        Parametros(QString::fromUtf8(c.asignaciones));
        ASSERT_TRUE(Abrir());
        const auto visible = [this](const char *Pagina) {
            return form->Pagina(QString::fromUtf8(Pagina))->TabVisible();
        };
        EXPECT_EQ(visible("PaginaAlmacenes"), c.almacenes) << c.asignaciones;
        EXPECT_EQ(visible("PaginaLotes"), c.lotes) << c.asignaciones;
        EXPECT_EQ(visible("PaginaVersiones"), c.versiones) << c.asignaciones;
        EXPECT_EQ(visible("PaginaUbicaciones"), c.ubicaciones) << c.asignaciones;
        EXPECT_EQ(visible("PaginaAlmacenLote"), c.almacenLote) << c.asignaciones;
        EXPECT_TRUE(visible("PaginaPlanificacion"));
        // Pages are hidden through their tab and not taken out, so the count is the same whatever
        // the switches say.
        EXPECT_EQ(form->PageControl1->PageCount(), 14);
        form->Close();
    }
}

TEST_F(Articulos, ChecksBeforeAPost)
{
    Parametros(QStringLiteral("CalcularCodigoEAN = 'SI', ControlVersion = 'SI'"));
    ASSERT_TRUE(Abrir());
    const QString ean = QStringLiteral("El código EAN introducido no es válido");
    const QString version = QStringLiteral("¡La versión supera el número de dígitos máximo (20)!");
    // E1 gives twelve digits and gets the check digit: 4+0+3+1+3+9 = 20, plus 3 x (0+6+8+3+3+3) =
    // 69, makes 89, and 1 more reaches 90, so 4006381333931 is stored. The V1 case lists versions
    // of 21, 2 and 22 characters and expects one warning for each of the two that pass 20. V2
    // shows that the version itself is entered in the list of other versions.
    const struct
    {
        const char *codigo;
        QList<QPair<const char *, QString>> valores;
        QStringList avisos;
        const char *columna, *guardado; // what the stored row holds ("" when not stored)
    } casos[] = {
        {"E1", {{"CodigoEAN", "400638133393"}, {"Version", "V1"}}, {}, "CodigoEAN", "4006381333931"},
        {"E2", {{"CodigoEAN", "123"}, {"Version", "V1"}}, {ean}, "CodigoEAN", ""},
        {"C1",
         {{"CodigoCliente", "99"}, {"Version", "V1"}},
         {QStringLiteral("¡No existe el Cliente 99!")},
         "CodigoCliente",
         ""},
        {"V1",
         {{"Version", "V1"}, {"OtrasVersiones", QString(21, u'X') + QStringLiteral("\r\nV1\r\n") + QString(22, u'Y')}},
         {version, version},
         "OtrasVersiones",
         ""},
        {"V2", {{"Version", "V2"}}, {}, "OtrasVersiones", "V2"},
    };
    // Both halves are needed: the warnings show that the check spoke, and the stored column shows
    // that a refused article left no row.
    for (const auto &c : casos) {
        EXPECT_EQ(Grabar(QString::fromUtf8(c.codigo), c.valores), c.avisos) << c.codigo;
        EXPECT_EQ(Valor(QStringLiteral("SELECT ") + QString::fromUtf8(c.columna) +
                            QStringLiteral(" FROM ARTICULO WHERE Codigo = ?"),
                        {QString::fromUtf8(c.codigo)}),
                  QString::fromUtf8(c.guardado))
            << c.codigo;
    }
    // With the parameter off, any text is kept.
    Parametros(QStringLiteral("CalcularCodigoEAN = 'NO'"));
    // The form is still the one opened at the start, so the check has to look at the parameter
    // when posting and not keep what it read on opening. Parametros also put ControlVersion back
    // to NO, which is why the missing version raises no question here.
    EXPECT_EQ(Grabar(QStringLiteral("E3"), {{"CodigoEAN", QStringLiteral("123")}}), QStringList());
    EXPECT_EQ(Valor(QStringLiteral("SELECT CodigoEAN FROM ARTICULO WHERE Codigo = 'E3'")), QStringLiteral("123"));
}

TEST_F(Articulos, AnEmptyVersionIsAskedOncePerPost)
{
    Parametros(QStringLiteral("ControlVersion = 'SI'"));
    ASSERT_TRUE(Abrir());
    // The answer is queued before the post, because the question is put in the middle of it.
    mensajes.Respuestas = {QStringLiteral("NO")};
    // The comparison is with a list of exactly one text, so a second asking within the same post
    // would fail it.
    EXPECT_EQ(Grabar(QStringLiteral("A1"), {}),
              QStringList{QStringLiteral("¿Desea que la versión por defecto (en blanco) para el artículo no sea "
                                         "incluida en la lista de Otras Versiones?")});
    EXPECT_EQ(Valor(QStringLiteral("SELECT OtrasVersiones FROM ARTICULO WHERE Codigo = 'A1'")), QString());
    // The check above cannot tell an empty text from NULL. LEN of NULL is NULL and would read as
    // "", so "0" proves that an empty text was stored.
    EXPECT_EQ(Valor(QStringLiteral("SELECT LEN(OtrasVersiones) FROM ARTICULO WHERE Codigo = 'A1'")),
              QStringLiteral("0"));
}

TEST_F(Articulos, TariffsAreNumberedAfterTheLast)
{
    Parametros({});
    Articulo(QStringLiteral("A1"));
    // The numbers leave a gap and include another article's 9. The next one for A1 must be 5 + 1 =
    // 6: not 2, the first free number, not 3, the count plus one, and not 10, which would take B's
    // tariff into account.
    Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A1', 1, 5), "
                           "('A1', 5, 6), ('B', 9, 1)"));
    ASSERT_TRUE(Abrir());
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaPrecios")));
    form->Tarifa->Append();
    EXPECT_EQ(form->Tarifa->FieldByName(QStringLiteral("NumeroTarifa"))->AsInteger(), 6);
    EXPECT_EQ(form->Tarifa->FieldByName(QStringLiteral("AplicarIVA"))->AsString(), QStringLiteral("NO"));
    EXPECT_EQ(form->Tarifa->FieldByName(QStringLiteral("RecalculoTarifaAuto"))->AsString(), QStringLiteral("NO"));
    // The appended tariff was there only to look at its initial values; cancelling keeps a
    // half-filled row from being posted later.
    form->Tarifa->Cancel();
}

// The "Precios" page shows the average and last purchase prices and the
// prices of tariffs 1 to 3 the article has, left empty on another page.
TEST_F(Articulos, ThePricesPageShowsTheLastPurchasePriceAndTariffsOneToThree)
{
    Parametros({});
    Articulo(QStringLiteral("O'RING"));
    // Each row beyond the first rules out a mistake: tariff 2 exists only for B, so the second box
    // must stay empty, and tariff 4 has no box. The code with a quote checks that the queries
    // behind the page cope with it.
    Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('O''RING', 1, 5), "
                           "('O''RING', 3, 7.25), ('O''RING', 4, 9), ('B', 2, 1)"));
    // Both purchases carry the same date, so the hour is what makes the second one, at 3.5, the
    // last.
    int hora = 9;
    for (const char *precio : {"2", "3.5"}) {
        TDatosMovimiento compra;
        compra.CodigoArticulo = QStringLiteral("O'RING");
        compra.TipoMovimiento = QStringLiteral("EC");
        compra.Fecha = QDateTime(QDate(2025, 3, 3), QTime());
        // A time without a date is held on 30 December 1899, day zero of the VCL date type.
        compra.Hora = QDateTime(QDate(1899, 12, 30), QTime(hora++, 0));
        compra.CodigoCuenta = 7;
        compra.Cantidad = Decimal(10);
        compra.Precio = Decimal::FromString(QString::fromLatin1(precio));
        compra.Importe = compra.Precio * compra.Cantidad;
        int numero = 0;
        ASSERT_TRUE(MDAlmacen->InsertarMovimiento(compra, {}, numero));
    }
    ASSERT_TRUE(Abrir());
    // Five texts joined by bars: the average price, the last purchase price and the tariff boxes.
    // With all of them empty only the four bars remain.
    const auto cifras = [this] {
        QStringList textos{form->EditPrecioMedio->Text(), form->EditUltimoPrecioCompra->Text()};
        for (TEdit *tarifa : form->EditTarifas)
            textos << tarifa->Text();
        return textos.join(u'|');
    };
    // The article is already on show, but its prices are not filled in until their page is the
    // active one.
    EXPECT_EQ(cifras(), QStringLiteral("||||"));
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaPrecios")));
    // The average is (10 x 2 + 10 x 3.5) / 20 = 2.75. The texts carry a decimal comma and two
    // decimals, and the missing tariff 2 leaves nothing between its bars.
    EXPECT_EQ(cifras(), QStringLiteral("2,75|3,50|5,00||7,25"));
    // Filling the boxes must not move the tariff table away from its first row, which the user
    // sees on the same page.
    EXPECT_EQ(form->Tarifa->FieldByName(QStringLiteral("NumeroTarifa"))->AsInteger(), 1);
}

// The stock by warehouse and batch: the warehouse grid's menu lists the
// batches in the selected warehouse, read-only, with their quantities; page
// "Alm./Lote" has a row per warehouse and a column per batch with stock;
// page "Ubicaciones" the combinations of warehouse, batch and location with
// stock. A batch whose stock went back to 0 is in none of them.
TEST_F(Articulos, StockByWarehouseBatchAndLocation)
{
    Parametros(QStringLiteral("ControlAlmacenes = 'SI', ControlNumeroLote = 'SI', ControlUbicaciones = 'SI'"));
    Articulo(QStringLiteral("O'RING"));
    Empresa(QStringLiteral("INSERT INTO NALMACEN (Codigo, Nombre) VALUES ('N', 'Norte'), ('S', 'Sur')"));
    // Batch L0 enters with 2 and leaves with 2, so it ends at 0. What remains is L1 with 5 and L2
    // with 3 in N, 8 altogether, and L3 with 4 in S. U1 is used in both warehouses, so a location
    // alone does not identify a place.
    const struct
    {
        const char *Tipo, *Almacen, *Lote, *Cantidad, *Ubicacion;
    } movimientos[] = {{"EC", "N", "L1", "5", "U1"},
                       {"EC", "N", "L2", "3", "U2"},
                       {"EC", "S", "L3", "4", "U1"},
                       {"EC", "N", "L0", "2", "U3"},
                       {"SV", "N", "L0", "2", "U3"}};
    int hora = 9;
    // The movements go through the data module and not through direct SQL, so that the stock
    // figures the pages read are worked out by the same code as in real use. The rising hour keeps
    // the sale of L0 after its entry.
    for (const auto &m : movimientos) {
        TDatosMovimiento movimiento;
        movimiento.CodigoArticulo = QStringLiteral("O'RING");
        movimiento.TipoMovimiento = QString::fromLatin1(m.Tipo);
        movimiento.Fecha = QDateTime(QDate(2025, 3, 3), QTime());
        movimiento.Hora = QDateTime(QDate(1899, 12, 30), QTime(hora++, 0));
        movimiento.CodigoAlmacen = QString::fromLatin1(m.Almacen);
        movimiento.NumeroLote = QString::fromLatin1(m.Lote);
        movimiento.Ubicacion = QString::fromLatin1(m.Ubicacion);
        movimiento.Cantidad = Decimal::FromString(QString::fromLatin1(m.Cantidad));
        int numero = 0;
        ASSERT_TRUE(MDAlmacen->InsertarMovimiento(movimiento, {}, numero));
    }
    QString parametros, datos;
    auto &lista = TModuloDatos::Ganchos().MantenimientoLista;
    // The list window is reached through a hook, so the test puts a function in its place that
    // keeps the parameters and the data it is handed. The empty text it returns stands for a
    // window closed with nothing to give back.
    const auto anterior = std::exchange(lista, [&](const QString &P, const QString &D) {
        parametros = P;
        datos = D;
        return QString();
    });
    // The replacement refers to local variables of this test. The guard puts the former hook back
    // on every way out, including the early return of a failed ASSERT, so that no later test calls
    // into variables that are gone.
    const auto fin = OnScopeExit([&] { lista = anterior; });
    ASSERT_TRUE(Abrir());
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaAlmacenes")));
    // The menu works on the selected row of the grid, so the warehouse has to be chosen before the
    // click.
    ASSERT_TRUE(form->Almacen->Locate(QStringLiteral("CodigoAlmacen"), QStringLiteral("N")));
    dynamic_cast<TMenuItem *>(form->FindComponent(QStringLiteral("VerDetalleLotesAlmacen")))->Click();
    EXPECT_EQ(parametros, QStringLiteral("Titulo=Detalle de Lotes en el Almacén N\r\nNumeroCampos=3\r\n"
                                         "DefinicionCampos=NumeroLote,ftString,20;Cantidad,ftFloat,0;"
                                         "FechaCaducidad,ftDateTime,0\r\nModo=Consulta"));
    QStringList lotes;
    // Each line of the data is a batch with its fields parted by bars. Only the batch and the
    // quantity are compared; the expiry date that follows is left out.
    for (const QString &linea : datos.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
        lotes << linea.section(u'|', 0, 1);
    EXPECT_EQ(lotes, (QStringList{QStringLiteral("L1|5"), QStringLiteral("L2|3")})) << datos.toStdString();
    EXPECT_FALSE(datos.contains(u';'));

    // Reads the rows as they would be displayed, so a figure that does not apply shows as an empty
    // text and not as 0. It leaves the dataset at its end.
    const auto filas = [](TDataSet *Filas, const QStringList &Campos) {
        QStringList leidas;
        for (Filas->First(); !Filas->Eof(); Filas->Next()) {
            QStringList fila;
            for (const QString &campo : Campos)
                fila << Filas->FieldByName(campo)->DisplayText();
            leidas << fila.join(u'|');
        }
        return leidas;
    };
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaAlmacenLote")));
    QStringList titulos;
    for (int i = 0; i < form->DBGAlmacenLote->Columns().Count(); ++i)
        titulos << form->DBGAlmacenLote->Columns().Items(i)->Title().Caption();
    // The columns after the first three are made from the batches with stock anywhere, so L3 has
    // one although N holds none of it, and L0 has none.
    EXPECT_EQ(titulos, (QStringList{QStringLiteral("Alm."), QStringLiteral("Nombre"), QStringLiteral("Stock Alm."),
                                    QStringLiteral("L1"), QStringLiteral("L2"), QStringLiteral("L3")}));
    // StockLote0 to StockLote2 follow the order of the titles L1, L2 and L3. N has 5 + 3 = 8 and
    // an empty last cell; S has 4 in L3 and the two cells before it empty.
    EXPECT_EQ(filas(form->qAlmacenLote,
                    {QStringLiteral("Codigo"), QStringLiteral("StockAlmacen"), QStringLiteral("StockLote0"),
                     QStringLiteral("StockLote1"), QStringLiteral("StockLote2")}),
              (QStringList{QStringLiteral("N|8|5|3|"), QStringLiteral("S|4|||4")}));

    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaUbicaciones")));
    QStringList ubicaciones =
        filas(form->ClientDataSet1,
              {QStringLiteral("CodigoAlmacen"), QStringLiteral("NombreAlmacen"), QStringLiteral("NumeroLote"),
               QStringLiteral("Ubicacion"), QStringLiteral("Existencias")});
    // The order of the combinations is not part of what is checked, so they are sorted before the
    // comparison.
    ubicaciones.sort();
    EXPECT_EQ(ubicaciones, (QStringList{QStringLiteral("N|Norte|L1|U1|5"), QStringLiteral("N|Norte|L2|U2|3"),
                                        QStringLiteral("S|Sur|L3|U1|4")}));
}

TEST_F(Articulos, APurchaseEntryIsPostedAndShown)
{
    Parametros({});
    Articulo(QStringLiteral("A1"));
    Empresa(QStringLiteral("UPDATE ARTICULO SET PrecioCompra = 2.5, CodigoProveedor = 7 WHERE Codigo = 'A1'"));
    QString parametros, datos;
    auto &editor = TModuloDatos::Ganchos().MantenimientoRegistro;
    // Takes the place of the entry window: it keeps what the window would have been given and
    // answers as a user who typed a quantity of 3 and accepted the rest. The answer has one
    // Name=Value pair per line.
    const auto anterior = std::exchange(editor, [&](const QString &P, const QString &D) {
        parametros = P;
        datos = D;
        return QStringLiteral("Cantidad=3\r\nPrecio=2,5\r\nCodigoProveedor=7\r\nNumeroDocumento=\r\n");
    });
    // The hook must not outlive the local variables it writes to, even if an ASSERT ends the test
    // early.
    const auto fin = OnScopeExit([&] { editor = anterior; });
    ASSERT_TRUE(Abrir());
    form->pbGenerar_MovimientoEC->Click();
    EXPECT_EQ(parametros,
              QStringLiteral("Titulo=Cumplimentar Entrada de Compras\r\nDefinicionCampos=Cantidad,ftFloat,0;"
                             "Precio,ftFloat,0;CodigoProveedor,ftInteger,0,,PROVEEDR;"
                             "NumeroDocumento,ftInteger,0;LineaDocumento,ftSmallInt,0;"
                             "Observaciones,ftString,30\r\n"));
    // One line per field, in the order of the definition. The quantity comes empty for the user to
    // fill in, the price and the supplier are proposed from the article, and the document fields
    // are blank.
    EXPECT_EQ(datos, QStringLiteral("\r\n2,5\r\n7\r\n\r\n\r\n"));
    // The supplier typed ends up as the account of the movement, under the type EC.
    EXPECT_EQ(Valor(QStringLiteral("SELECT TipoMovimiento + '|' + CAST(CodigoCuenta AS VARCHAR(10)) FROM MOVIMTO")),
              QStringLiteral("EC|7"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Cantidad FROM MOVIMTO")).toDouble(), 3);
    // 3 units at 2.5 make 7.5; the price was typed with a decimal comma.
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Importe FROM MOVIMTO")).toDouble(), 7.5);
    EXPECT_EQ(mensajes.Textos(), QStringList());
}

// A typed quantity and price are read exactly in the program's format; a text that is not a number is refused
// with the check's warning and posts nothing, never a movement of 0.
TEST_F(Articulos, APurchaseEntryReadsTheTypedFiguresOrRefusesThem)
{
    Parametros({});
    Articulo(QStringLiteral("A1"));
    QString respuesta;
    auto &editor = TModuloDatos::Ganchos().MantenimientoRegistro;
    // The hook reads the variable each time it is called, so every case only has to change the
    // text before clicking.
    const auto anterior = std::exchange(editor, [&](const QString &, const QString &) { return respuesta; });
    const auto fin = OnScopeExit([&] { editor = anterior; });
    ASSERT_TRUE(Abrir());
    // The dot marks thousands and the comma decimals: 1.000 is a thousand, and 1000 x 0.85 = 850.
    // That is why 1.5 is refused and not taken as 15 or as one and a half. An empty price is not
    // an error: the movement is posted with an amount of 0.
    const struct
    {
        const char *Cantidad, *Precio;
        int Movimientos;
        double CantidadMovida, Importe;
        QStringList Avisos;
    } casos[] = {
        {"abc", "2", 0, 0, 0, {QStringLiteral("¡El valor de Cantidad es incorrecto! Repita por favor.")}},
        {"3", "1.5", 0, 0, 0, {QStringLiteral("¡El valor de Precio es incorrecto! Repita por favor.")}},
        {"1.000", "0,85", 1, 1000, 850, {}},
        {"2", "", 1, 2, 0, {}},
    };
    for (const auto &c : casos) {
        // The later queries carry no condition, so the movement of the case before has to go
        // first.
        Empresa(QStringLiteral("DELETE FROM MOVIMTO"));
        mensajes.Mostrados.clear();
        respuesta = QStringLiteral("Cantidad=") + QString::fromUtf8(c.Cantidad) + QStringLiteral("\r\nPrecio=") +
                    QString::fromUtf8(c.Precio) + QStringLiteral("\r\nCodigoProveedor=7\r\n");
        form->pbGenerar_MovimientoEC->Click();
        const std::string caso = std::string(c.Cantidad) + ' ' + c.Precio;
        EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO")).toInt(), c.Movimientos) << caso;
        // With no movement there is no quantity to read; a NULL would turn into 0 and prove
        // nothing, so the count above decides on its own.
        if (c.Movimientos) {
            EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Cantidad FROM MOVIMTO")).toDouble(), c.CantidadMovida)
                << caso;
            EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT Importe FROM MOVIMTO")).toDouble(), c.Importe) << caso;
        }
        EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), c.Avisos) << caso;
    }
}

TEST_F(Articulos, SearchByAnyCode)
{
    Parametros({});
    for (const char *codigo : {"A1", "B2", "C3"})
        Articulo(QString::fromUtf8(codigo));
    Empresa(QStringLiteral("UPDATE ARTICULO SET CodigoEAN = '4006381333931' WHERE Codigo = 'B2'"));
    Empresa(QStringLiteral("UPDATE ARTICULO SET NumeroPlano = 'O''RING' WHERE Codigo = 'C3'"));
    ASSERT_TRUE(Abrir());
    // The order matters: the third case leaves the form on A1, and the last one, whose text is
    // found nowhere, must leave it there. The first two find an article by its EAN code and by its
    // drawing number, the latter with a quote in it.
    const struct
    {
        const char *texto, *codigo;
        QStringList avisos;
    } casos[] = {
        {"4006381333931", "B2", {}},
        {"O'RING", "C3", {}},
        {"A1", "A1", {}},
        {"X9", "A1", {QStringLiteral("¡No existe el artículo!")}},
    };
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        // The queued answer is what the user types when the search asks for a code.
        mensajes.Respuestas = {QString::fromUtf8(c.texto)};
        form->pbBuscar_BusquedaEspecialClick(nullptr);
        EXPECT_EQ(form->EditCodigo->text(), QString::fromUtf8(c.codigo)) << c.texto;
        EXPECT_EQ(mensajes.Textos(QStringLiteral("I")), c.avisos) << c.texto;
    }
}

TEST_F(Articulos, DeletionTakesTheArticlesRowsOrNothing)
{
    Parametros({});
    for (const char *codigo : {"A1", "B2"}) {
        Articulo(QString::fromUtf8(codigo));
        Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES (?, 1, 5)"),
                {QString::fromUtf8(codigo)});
        Empresa(QStringLiteral("INSERT INTO ALMACEN (CodigoArticulo, CodigoAlmacen) VALUES (?, '1')"),
                {QString::fromUtf8(codigo)});
    }
    // This movement is the only difference between the two articles, and it is what must stop the
    // deletion of B2.
    Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, TipoMovimiento, Cantidad) "
                           "VALUES (1, 'B2', 'EC', 1)"));
    // Adds up the article, its tariffs and its warehouses: 3 means that the whole set is still
    // there, 0 that nothing is left, and a figure between them that the deletion stopped halfway.
    // The code is bound three times, once per count.
    const QString filas = QStringLiteral("SELECT (SELECT COUNT(*) FROM ARTICULO WHERE Codigo = ?) + "
                                         "(SELECT COUNT(*) FROM TARIFA WHERE CodigoArticulo = ?) + "
                                         "(SELECT COUNT(*) FROM ALMACEN WHERE CodigoArticulo = ?)");
    ASSERT_TRUE(Abrir());
    // The deletion acts on the article on show, so the test makes sure of which one it is before
    // confirming.
    ASSERT_EQ(form->EditCodigo->text(), QStringLiteral("A1"));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Eliminar1Click(nullptr);
    EXPECT_EQ(Valor(filas, {"A1", "A1", "A1"}), QStringLiteral("0"));
    EXPECT_EQ(Valor(filas, {"B2", "B2", "B2"}), QStringLiteral("3"));

    // With A1 gone the form has moved on to the next article, which the second half of the test
    // relies on.
    ASSERT_EQ(form->EditCodigo->text(), QStringLiteral("B2"));
    mensajes.Mostrados.clear();
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Eliminar1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              (QStringList{QStringLiteral("El artículo B2 tiene movimientos de almacén."),
                           QStringLiteral("¡ Este registro no puede eliminarse !")}));
    // The user had confirmed, but the refusal comes before any of the rows is touched for good, so
    // the three remain.
    EXPECT_EQ(Valor(filas, {"B2", "B2", "B2"}), QStringLiteral("3"));
}

TEST_F(Articulos, CancellingANewArticleRemovesOnlyItsOwnTariffs)
{
    Parametros({});
    Articulo(QStringLiteral("A1"));
    Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('A1', 1, 5)"));
    ASSERT_TRUE(Abrir());
    form->AgregarClick(nullptr);
    // The new article takes a code that already exists. The edit box and the field are both set,
    // as they would be after typing, since no key press goes through the form here.
    form->EditCodigo->setText(QStringLiteral("A1"));
    Campo("Codigo")->SetAsString(QStringLiteral("A1"));
    form->Tarifa->Append();
    form->Tarifa->FieldByName(QStringLiteral("Precio"))->SetAsFloat(7);
    form->Tarifa->Post();
    form->pbCancelarClick(nullptr);
    // Two tariffs stood under A1 before the cancel, the old one and the one just entered. Deleting
    // by article code alone would take both and give 0; deleting nothing would give 2.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM TARIFA WHERE CodigoArticulo = 'A1'")), QStringLiteral("1"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM ARTICULO")), QStringLiteral("1"));
}

namespace {

// Adds the tables of descriptions, equivalents, eco-tax articles, specifications and analysis
// groups, together with the means to fill them for an article and to count what is left in them.
class DetallesArticulo : public Articulos
{
protected:
    // The base set-up goes first, because both the table check and Parametros need what it
    // prepares. If the tables are not available the ASSERT fails here, and GoogleTest then does
    // not run the body of the test.
    void SetUp() override
    {
        Articulos::SetUp();
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("DESARTIC"), QStringLiteral("EQVARTIC"), QStringLiteral("ECOARTIC"),
                                QStringLiteral("SPECTECD"), QStringLiteral("CODSPECT"), QStringLiteral("GRANTAB")}));
        Parametros({});
    }
    // The article with a row in every detail table, a technical sheet and an analysis group.
    void ArticuloCompleto(const QString &Codigo)
    {
        Articulo(Codigo);
        // The rows go in by direct SQL, so the checks of the form do not apply: EQ and ECO need
        // not exist as articles. SPECTECD and GRANTAB are shared between masters and find their
        // owner by table name and key, not by an article code column.
        const QVariantList c{Codigo};
        Empresa(QStringLiteral("UPDATE ARTICULO SET TextoAviso = 'Aviso de Albarán:', PrecioCompra = 4 "
                               "WHERE Codigo = ?"),
                c);
        Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES (?, 1, 5)"), c);
        Empresa(QStringLiteral("INSERT INTO ALMACEN (CodigoArticulo, CodigoAlmacen) VALUES (?, '1')"), c);
        Empresa(QStringLiteral("INSERT INTO DESARTIC (CodigoArticulo, Idioma, Descripcion) VALUES (?, 'Ingles', 'x')"),
                c);
        Empresa(QStringLiteral("INSERT INTO EQVARTIC (CodigoArticulo, OrdenPreferencia, CodigoArticuloEq) "
                               "VALUES (?, 1, 'EQ')"),
                c);
        Empresa(QStringLiteral("INSERT INTO ECOARTIC (CodigoArticulo, CodigoArticuloEco, Factor) VALUES (?, 'ECO', 2)"),
                c);
        Empresa(QStringLiteral("INSERT INTO SPECTECD (NombreTabla, ClaveTabla, Linea, Valor) "
                               "VALUES ('ARTICULO', ?, 1, 'v')"),
                c);
        Empresa(QStringLiteral("INSERT INTO GRANTAB (NombreTabla, ClaveTabla, GrupoAnalisis) "
                               "VALUES ('ARTICULO', ?, 'G1')"),
                c);
    }
    // Sums up in one text where the article has rows, for example "ARTICULO:1 TARIFA:1". Tables
    // without rows are left out, so an article that left no trace gives an empty text.
    QString Filas(const QString &Codigo)
    {
        QStringList filas;
        const struct
        {
            const char *tabla, *condicion;
        } tablas[] = {
            {"ARTICULO", "Codigo = ?"},
            {"TARIFA", "CodigoArticulo = ?"},
            {"ALMACEN", "CodigoArticulo = ?"},
            {"DESARTIC", "CodigoArticulo = ?"},
            {"EQVARTIC", "CodigoArticulo = ?"},
            {"ECOARTIC", "CodigoArticulo = ?"},
            {"SPECTECD", "NombreTabla = 'ARTICULO' AND ClaveTabla = ?"},
            {"GRANTAB", "NombreTabla = 'ARTICULO' AND ClaveTabla = ?"},
        };
        for (const auto &t : tablas) {
            const int n = EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM ") + QString::fromUtf8(t.tabla) +
                                             QStringLiteral(" WHERE ") + QString::fromUtf8(t.condicion),
                                         {Codigo})
                              .toInt();
            if (n)
                filas << QString::fromUtf8(t.tabla) + u':' + QString::number(n);
        }
        return filas.join(u' ');
    }
    // What Filas returns after ArticuloCompleto. It depends on the order of the tables in the one
    // and on the rows inserted by the other, so the three have to change together.
    static constexpr const char *Todas =
        "ARTICULO:1 TARIFA:1 ALMACEN:1 DESARTIC:1 EQVARTIC:1 ECOARTIC:1 SPECTECD:1 GRANTAB:1";
};

} // namespace

TEST_F(DetallesArticulo, EquivalentAndEcoTaxArticlesMustExist)
{
    Articulo(QStringLiteral("A1"));
    Articulo(QStringLiteral("ECO"));
    Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('ECO', 1, 0.25)"));
    ASSERT_TRUE(Abrir());
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaPlanificacion")));
    // The cases hold tables that belong to the form, so the list can only be built once the form
    // is open.
    const struct
    {
        TQVNTable *tabla;
        const char *campo, *aviso;
    } casos[] = {
        {form->EqArticulo, "CodigoArticuloEq", "¡No existe el artículo equivalente!"},
        {form->EcoArticulo, "CodigoArticuloEco", "¡No existe el artículo ecológico!"},
    };
    for (const auto &c : casos) {
        mensajes.Mostrados.clear();
        c.tabla->Append();
        c.tabla->FieldByName(QString::fromUtf8(c.campo))->SetAsString(QStringLiteral("X9"));
        // The refusal stops the post with EAbort and leaves the row in insertion. The same row is
        // then corrected and posted, which shows that the user does not lose what was typed.
        EXPECT_THROW(c.tabla->Post(), EAbort) << c.campo;
        EXPECT_EQ(mensajes.Textos(), QStringList{QString::fromUtf8(c.aviso)});
        EXPECT_EQ(c.tabla->State(), TDataSetState::dsInsert);
        c.tabla->FieldByName(QString::fromUtf8(c.campo))->SetAsString(QStringLiteral("ECO"));
        c.tabla->Post();
    }
    // Neither the preference order nor the owner's code was set by the test: the form numbers the
    // first equivalent 1 and links both rows to A1.
    EXPECT_EQ(form->EqArticulo->FieldByName(QStringLiteral("OrdenPreferencia"))->AsInteger(), 1);
    EXPECT_EQ(form->EqArticulo->FieldByName(QStringLiteral("DescripcionArticuloEq"))->AsString(),
              QStringLiteral("ECO"));
    // The price shown beside the eco-tax article is looked up in its own tariff, not typed.
    EXPECT_EQ(form->EcoArticulo->FieldByName(QStringLiteral("PrecioArticuloEco"))->AsFloat(), 0.25);
    EXPECT_EQ(Valor(QStringLiteral("SELECT CodigoArticulo + '|' + CodigoArticuloEq FROM EQVARTIC")),
              QStringLiteral("A1|ECO"));
    EXPECT_EQ(Valor(QStringLiteral("SELECT CodigoArticulo + '|' + CodigoArticuloEco FROM ECOARTIC")),
              QStringLiteral("A1|ECO"));
}

TEST_F(DetallesArticulo, ASpecificationTakesItsCodesDescriptions)
{
    Articulo(QStringLiteral("A1"));
    Empresa(QStringLiteral("INSERT INTO CODSPECT (Codigo, Descripcion, DescripcionAmpliada) VALUES ('DUR', "
                           "'Dureza', 'Shore A')"));
    ASSERT_TRUE(Abrir());
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaEspecificaciones")));
    form->Especificaciones->Append();
    EXPECT_EQ(form->Especificaciones->FieldByName(QStringLiteral("Linea"))->AsInteger(), 1);
    form->Especificaciones->FieldByName(QStringLiteral("CodigoEspecificacion"))->SetAsString(QStringLiteral("NADA"));
    EXPECT_THROW(form->Especificaciones->Post(), EAbort);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No existe la Especificación Técnica")});
    form->Especificaciones->FieldByName(QStringLiteral("CodigoEspecificacion"))->SetAsString(QStringLiteral("DUR"));
    form->Especificaciones->Post();
    // The test typed only the code. The key comes from the article on show, and the two
    // descriptions from the row of DUR.
    EXPECT_EQ(Valor(QStringLiteral("SELECT ClaveTabla + '|' + Descripcion + '|' + DescripcionAmpliada FROM SPECTECD "
                                   "WHERE NombreTabla = 'ARTICULO' AND Linea = 1")),
              QStringLiteral("A1|Dureza|Shore A"));
    form->Especificaciones->Append();
    EXPECT_EQ(form->Especificaciones->FieldByName(QStringLiteral("Linea"))->AsInteger(), 2);
    form->Especificaciones->Cancel();
}

TEST_F(DetallesArticulo, DuplicationCopiesTheArticleAndItsRowsOrNothing)
{
    // One code has a single quote and the other a double one, so the copying statements and the
    // filters are tried against both.
    for (const char *codigo : {"O'RING", "A\"2"})
        ArticuloCompleto(QString::fromUtf8(codigo));
    Articulo(QStringLiteral("B1"));
    // A tariff left under a code with no article makes its copy fail halfway.
    Empresa(QStringLiteral("INSERT INTO TARIFA (CodigoArticulo, NumeroTarifa, Precio) VALUES ('HUERFANO', 1, 1)"));
    Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, CodigoArticulo, TipoMovimiento, Cantidad, StockArticulo) "
                           "VALUES (1, 'O''RING', 'EC', 3, 3)"));
    // Unlike in Todas, there is no SPECTECD: the technical sheet is not among the rows that are
    // copied.
    const QString copia = QStringLiteral("ARTICULO:1 TARIFA:1 ALMACEN:1 DESARTIC:1 EQVARTIC:1 ECOARTIC:1 GRANTAB:1");
    // A free code receives the copy, with a quote of either kind in the new code too. B1 is
    // refused because the article exists. HUERFANO passes that check, having no article, but its
    // tariff 1 clashes with the copied one; what had been copied is undone and just the old tariff
    // remains. In every case the original keeps its rows.
    const struct
    {
        const char *origen, *nuevo;
        QStringList avisos;
        QString filasNuevo, filasOrigen;
    } casos[] = {
        {"O'RING", "NUEVO'1", {}, copia, QString::fromUtf8(Todas)},
        {"A\"2", "NUEVO\"2", {}, copia, QString::fromUtf8(Todas)},
        {"A\"2",
         "B1",
         {QStringLiteral("¡El Artículo B1 ya existe!")},
         QStringLiteral("ARTICULO:1"),
         QString::fromUtf8(Todas)},
        {"A\"2", "HUERFANO", {}, QStringLiteral("TARIFA:1"), QString::fromUtf8(Todas)},
    };
    ASSERT_TRUE(Abrir());
    for (const auto &c : casos) {
        const QString origen = QString::fromUtf8(c.origen), nuevo = QString::fromUtf8(c.nuevo);
        // A successful copy leaves the form on the new article, so each case has to go back to its
        // original.
        ASSERT_TRUE(form->Table1->FindKey({origen})) << c.origen;
        mensajes.Mostrados.clear();
        mensajes.Respuestas = {nuevo};
        form->pbDuplicarClick(nullptr);
        EXPECT_EQ(Filas(nuevo), c.filasNuevo) << c.nuevo;
        EXPECT_EQ(Filas(origen), c.filasOrigen) << c.nuevo;
        // The flag must go down after a failure as well, or the form would go on behaving as if a
        // copy were under way.
        EXPECT_FALSE(form->EstaDuplicando);
        // The reason at the end of the warning is the text of the error, which the test does not
        // fix, so only the beginning is compared.
        if (nuevo == u"HUERFANO") {
            const QStringList avisos = mensajes.Textos(QStringLiteral("A"));
            ASSERT_EQ(avisos.size(), 1);
            EXPECT_TRUE(avisos.first().startsWith(QStringLiteral("¡El Artículo A\"2 no ha sido duplicado! Motivo: ")))
                << avisos.first().toStdString();
            EXPECT_EQ(form->EditCodigo->text(), origen);
        } else if (c.avisos.isEmpty()) {
            EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList()) << c.nuevo;
            EXPECT_EQ(form->EditCodigo->text(), nuevo);
        } else {
            EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), c.avisos);
        }
    }
    // The copy has the fields but no stock.
    EXPECT_EQ(Valor(QStringLiteral("SELECT TextoAviso FROM ARTICULO WHERE Codigo = 'NUEVO''1'")),
              QStringLiteral("Aviso de Albarán:"));
    EXPECT_EQ(EscalarEmpresa(QStringLiteral("SELECT PrecioCompra FROM ARTICULO WHERE Codigo = 'NUEVO''1'")).toDouble(),
              4);
    // The original had a movement with stock 3; copying it would invent stock for an article that
    // never had any.
    EXPECT_EQ(Valor(QStringLiteral("SELECT COUNT(*) FROM MOVIMTO WHERE CodigoArticulo = 'NUEVO''1'")),
              QStringLiteral("0"));
}

TEST_F(DetallesArticulo, DeletionLeavesNoRowOfTheArticle)
{
    for (const char *codigo : {"O'RING", "B\"2"})
        ArticuloCompleto(QString::fromUtf8(codigo));
    ASSERT_TRUE(Abrir());
    ASSERT_TRUE(form->Table1->FindKey({QStringLiteral("O'RING")}));
    mensajes.Respuestas = {QStringLiteral("SI")};
    form->Eliminar1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")), QStringList());
    EXPECT_EQ(Filas(QStringLiteral("O'RING")), QString());
    // The second article has the same rows under another code, so a deletion with too wide a
    // condition would show here.
    EXPECT_EQ(Filas(QStringLiteral("B\"2")), QString::fromUtf8(Todas));
}

TEST_F(DetallesArticulo, CancellingANewArticleRemovesOnlyTheRowsEnteredHere)
{
    ArticuloCompleto(QStringLiteral("A1"));
    // The equivalent entered below is checked when it is posted, so EQ has to exist as an article.
    Articulo(QStringLiteral("EQ"));
    ASSERT_TRUE(Abrir());
    // The first round adds under the code of an article that already has detail rows, the second
    // under a free one. Cancelling must tell the rows entered now from those that were there
    // before, which the code alone cannot do.
    for (const char *codigo : {"A1", "N1"}) {
        form->AgregarClick(nullptr);
        form->EditCodigo->setText(QString::fromUtf8(codigo));
        Campo("Codigo")->SetAsString(QString::fromUtf8(codigo));
        form->EqArticulo->Append();
        form->EqArticulo->FieldByName(QStringLiteral("CodigoArticuloEq"))->SetAsString(QStringLiteral("EQ"));
        form->EqArticulo->Post();
        form->DescArticulo->Append();
        form->DescArticulo->FieldByName(QStringLiteral("Idioma"))->SetAsString(QStringLiteral("Frances"));
        form->DescArticulo->Post();
        form->pbCancelarClick(nullptr);
    }
    // One row per table as at the start: the second equivalent and the French description are
    // gone, and the first ones remain.
    EXPECT_EQ(Filas(QStringLiteral("A1")), QString::fromUtf8(Todas));
    EXPECT_EQ(Filas(QStringLiteral("N1")), QString());
}

TEST_F(Articulos, TheBatchesWithStockAndWhereEachWasPut)
{
    Parametros(QStringLiteral("ControlNumeroLote = 'SI', ControlVersion = 'SI'"));
    Articulo(QStringLiteral("A1"));
    Empresa(QStringLiteral("UPDATE ARTICULO SET OtrasVersiones = 'V1' + CHAR(13) + CHAR(10) + 'V2', "
                           "ControlNumerosSerie = 'SI' WHERE Codigo = 'A1'"));
    // The movements are written by hand, so the running stocks must be right by themselves. L2
    // goes from 3 to 0 with its sale. Version V1 runs 5, 8 and 5, and V2 stands at -2.
    const char *const filas[] = {
        "(1, '2025-01-10', 'EC', 'L1', 5, 5, 'R1', '2026-01-01', 'V1', 5)",
        "(2, '2025-01-11', 'EC', 'L2', 3, 3, '', NULL, 'V1', 8)",
        "(3, '2025-01-12', 'SV', 'L2', 3, 0, '', NULL, 'V1', 5)",
        // Sold without ever coming in.
        "(4, '2025-01-12', 'SV', 'L3', 2, -2, '', NULL, 'V2', -2)",
    };
    for (const char *f : filas)
        Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, Fecha, TipoMovimiento, NumeroLote, Cantidad, StockLote, "
                               "Ubicacion, FechaCaducidad, Version, StockVersion) VALUES ") +
                QString::fromUtf8(f));
    // Fills in at once the columns that are equal in the four movements; until then they belong to
    // no article.
    Empresa(QStringLiteral("UPDATE MOVIMTO SET CodigoArticulo = 'A1', Hora = '1899-12-30'"));
    ASSERT_TRUE(Abrir());
    // The article has ControlNumerosSerie at SI, so the page of batches takes the name of serial
    // numbers.
    EXPECT_EQ(form->Pagina(QStringLiteral("PaginaLotes"))->Caption(), QStringLiteral("Números Serie"));
    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaLotes")));
    form->PageControl1Change(nullptr);
    // Walks the whole query and so leaves it at its end; that is why each action on a batch is
    // preceded by a Locate.
    const auto lotes = [this] {
        QStringList filas;
        TQVNQuery *q = form->MovLoteQuery;
        for (q->First(); !q->Eof(); q->Next())
            filas << q->FieldByName(QStringLiteral("NumeroLote"))->AsString() + u'|' +
                         QString::number(q->FieldByName(QStringLiteral("StockLote"))->AsFloat()) + u'|' +
                         q->FieldByName(QStringLiteral("Ubicacion"))->AsString() + u'|' +
                         q->FieldByName(QStringLiteral("FechaCaducidadReal"))->AsString().left(10);
        return filas;
    };
    // Only L1 has stock above 0. L2 is exhausted and L3 is below zero, and both wait for the menu
    // option that follows.
    EXPECT_EQ(lotes(), QStringList{QStringLiteral("L1|5|R1|01/01/2026")});
    form->VerLotesconStockNegativoClick(nullptr);
    EXPECT_EQ(lotes(),
              (QStringList{QStringLiteral("L1|5|R1|01/01/2026"), QStringLiteral("L2|0||"), QStringLiteral("L3|-2||")}));
    // A batch that never came in has no entry to put; one that did takes the location typed.
    ASSERT_TRUE(form->MovLoteQuery->Locate(QStringLiteral("NumeroLote"), QStringLiteral("L3")));
    form->IntroducirlaUbicacin1Click(nullptr);
    EXPECT_EQ(mensajes.Textos(QStringLiteral("A")),
              QStringList{QStringLiteral("¡El Número de Lote/Serie no tiene movimiento de entrada!")});
    ASSERT_TRUE(form->MovLoteQuery->Locate(QStringLiteral("NumeroLote"), QStringLiteral("L2")));
    mensajes.Respuestas = {QStringLiteral("R9")};
    form->IntroducirlaUbicacin1Click(nullptr);
    // Movement 2 is the entry of L2; the location goes there and not to its sale, which is
    // movement 3.
    EXPECT_EQ(Valor(QStringLiteral("SELECT Ubicacion FROM MOVIMTO WHERE Numero = 2")), QStringLiteral("R9"));
    // The new location is seen without opening the form again, and the exhausted batches are still
    // listed, so the option chosen before holds.
    EXPECT_EQ(lotes().value(1), QStringLiteral("L2|0|R9|"));

    form->PageControl1->SetActivePage(form->Pagina(QStringLiteral("PaginaVersiones")));
    form->PageControl1Change(nullptr);
    // A row of titles and one for each version. The stock is that of the version's last movement:
    // 5 + 3 - 3 = 5 for V1 and -2 for V2, which was sold without an entry.
    EXPECT_EQ(form->StringGrid1->RowCount(), 3);
    EXPECT_EQ(form->StringGrid1->Cells(0, 1), QStringLiteral("V1"));
    EXPECT_EQ(TextoAFloat(form->StringGrid1->Cells(1, 1)), 5);
    EXPECT_EQ(TextoAFloat(form->StringGrid1->Cells(1, 2)), -2);
}
