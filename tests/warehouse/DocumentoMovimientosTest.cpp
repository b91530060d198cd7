// The movement document: a row per movement of the ranges in number order,
// the account named as a supplier for supplier types, as a customer for
// customer types and not at all otherwise, the copies on every row; the
// movement entry form's print button lists its movement alone; without a
// format of the kind nothing is listed.
#include "FormsAlmacenFixture.h"

#include <genew/listados/CajaFormatoImpreso.h>
#include <support/Programas.h>

#include <genew/core/AperturaTablas.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/data/Field.h>
#include <platform/report/PrintSystem.h>
#include <platform/ui/Application.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/Almaldmo.h>
#include <warehouse/Almamovi.h>
#include <warehouse/DocumentoMovimientos.h>

#include <QFile>

using namespace qvn;
using namespace qvn::test;

namespace {

class DocumentoMovimientos : public FormsAlmacenFixture
{
protected:
    // Code 7 is both a customer and a supplier, so the name in a row shows which of the two tables
    // it was read from. The movements go in as 3, 1, 2, 4, so number order in the result cannot
    // come from the order of insertion.
    void SetUp() override
    {
        FormsAlmacenFixture::SetUp();
        ASSERT_TRUE(
            ExistenciaTablasOK({QStringLiteral("CLIENTE"), QStringLiteral("PROVEEDR"), QStringLiteral("IMPRESO")}));
        // The print system is handed over by address, so impresoras must stay alive for as long as
        // it is set.
        SetPrintSystem(&impresoras);
        Empresa(QStringLiteral("INSERT INTO ARTICULO (Codigo, Descripcion) VALUES ('O''RING', 'Junta tórica'), "
                               "('P', 'Placa')"));
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre) VALUES (7, 'Cliente Siete')"));
        Empresa(QStringLiteral("INSERT INTO PROVEEDR (Codigo, Nombre) VALUES (7, 'Proveedor Siete')"));
        Empresa(QStringLiteral("INSERT INTO MOVIMTO (Numero, Fecha, Hora, TipoMovimiento, CodigoArticulo, "
                               "CodigoCuenta, Cantidad, Precio, Importe, Ubicacion) VALUES "
                               "(3, '2025-03-03', '1899-12-30', 'ST', 'O''RING', 7, 1, 0, 0, 'B-2'), "
                               "(1, '2025-03-01', '1899-12-30', 'EC', 'O''RING', 7, 10, 6, 60, 'A1'), "
                               "(2, '2025-03-02', '1899-12-30', 'SV', 'O''RING', 7, 4, 9, 36, ''), "
                               "(4, '2025-03-04', '1899-12-30', 'EC', 'P', 7, 5, 2, 10, '')"));
    }
    // The print system is cleared before the base fixture closes down and before impresoras is
    // destroyed with the test object, so no pointer to it is left behind.
    void TearDown() override
    {
        SetPrintSystem(nullptr);
        FormsAlmacenFixture::TearDown();
    }
    QString Pdf() const { return folder.File(QStringLiteral("movimientos.pdf")); }
    TRecordingPrintSystem impresoras;
};

} // namespace

// Fills the temporary table directly, with no form involved. Three of the four movements fall in
// the article range; the fourth is for P. The quote in O'RING also has to get through the range
// filter intact.
TEST_F(DocumentoMovimientos, EachMovementNamesItsSupplierOrCustomerByType)
{
    TQVNTable temporal(nullptr);
    // The table has to be created from the document's own structure before it can be filled, since
    // the filling writes to the fields defined there.
    ASSERT_TRUE(CreacionTablaOK(temporal, EstructuraDocumentoMovimientos(), SesionAplicacion.CodigoUsuario));
    TRangosDocumentoMovimientos rangos;
    rangos.DesdeArticulo = QStringLiteral("O'RING");
    rangos.HastaArticulo = QStringLiteral("O'RING");
    rangos.NumeroCopias = 3;
    EXPECT_EQ(RellenarDocumentoMovimientos(temporal, rangos, {}), 3);
    QStringList filas;
    for (temporal.First(); !temporal.Eof(); temporal.Next()) {
        QStringList fila;
        // The order of this list is the order of the parts in the expected strings. An empty part,
        // such as the account name of the ST row, still keeps its place between two bars.
        for (const char *campo : {"NumeroMovimiento", "TipoMovimiento", "DescripcionMovimiento", "NombreCuenta",
                                  "DescripcionArticulo", "NumeroCopias", "Ubicacion"})
            fila << temporal.FieldByName(QString::fromLatin1(campo))->AsString();
        filas << fila.join(u'|');
    }
    // The ST row carries account 7 like the others, yet its name is empty although both tables
    // have a 7: the movement type decides, not whether the code is found.
    EXPECT_EQ(filas,
              (QStringList{QStringLiteral("1|EC|Entrada por Compra a Proveedor|Proveedor Siete|Junta tórica|3|A1"),
                           QStringLiteral("2|SV|Salida por Venta a Cliente|Cliente Siete|Junta tórica|3|"),
                           QStringLiteral("3|ST|Salida por Traspaso a Almacén||Junta tórica|3|B-2")}));
    // No movement in the ranges: told, and the last run's rows stay.
    rangos.DesdeMovimiento = rangos.HastaMovimiento = QStringLiteral("4");
    // Movement 4 exists but is for article P, and the article range is still O'RING, so the two
    // ranges together match nothing. Clearing the messages first leaves only those of the next
    // call.
    mensajes.Mostrados.clear();
    EXPECT_EQ(RellenarDocumentoMovimientos(temporal, rangos, {}), 0);
    EXPECT_EQ(mensajes.Textos(), QStringList{QStringLiteral("No existen datos para listar")});
}

TEST_F(DocumentoMovimientos, TheEntryFormsPrintListsItsMovementAlone)
{
    // The printed text is read back with pdftotext, so without that program the test fails here
    // and not at a less obvious point further on.
    ASSERT_TRUE(ProgramaInstalado(QStringLiteral("/usr/bin/pdftotext")));
    auto *entrada = AbrirForm<TfALMAMOVI>(QStringLiteral("fALMAMOVI"));
    // The print button takes the movement the form's table stands on, so the table is placed on
    // number 2 before any click.
    ASSERT_TRUE(entrada && entrada->Table1->FindKey({2}));
    // Pending events are processed after the click and before the listing form is looked up by
    // name. The cast gives null if there is no such form or it is of another class, so callers
    // check the result before using it.
    const auto imprimir = [&] {
        entrada->pbImprimir->Click();
        Application().ProcessMessages();
        return dynamic_cast<TfALMALDMO *>(Screen().FindForm(QStringLiteral("fALMALDMO")));
    };
    TfALMALDMO *listado = imprimir();
    ASSERT_TRUE(listado);
    EXPECT_EQ(listado->DesdeMovimiento->Text() + u'-' + listado->HastaMovimiento->Text(), QStringLiteral("2-2"));
    // The listing goes to a file through the printer name, and the preview is turned off so that
    // it goes straight there.
    listado->SetImpresoraIncondicional(QStringLiteral("PDF:") + Pdf());
    listado->VisualizacionPrevia->SetChecked(false);
    // A number of copies that is not a number joins the missing format, to show that one click
    // reports both problems and does not stop at the first.
    listado->NumeroCopias->SetText(QStringLiteral("x"));
    mensajes.Mostrados.clear();
    listado->pbListarClick(nullptr);
    EXPECT_EQ(mensajes.Textos(), (QStringList{QStringLiteral("¡Debe definir el Formato del Impreso"),
                                              QStringLiteral("¡El valor de Numero Copias es incorrecto! Repita por "
                                                             "favor.")}));
    // The messages alone would not prove that printing was held back, so the output file must be
    // absent too.
    EXPECT_FALSE(QFile::exists(Pdf()));
    CerrarForm(listado);

    // Two formats are added but only one is of the kind this listing uses, so the form opened next
    // must offer exactly one. The instructions are bound as a parameter, which lets their line
    // breaks through unchanged; each Camp line ends with the name of a document field to print.
    Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
            "('MV', 'Movimiento', 'Movimiento Almacen', 'Grafico', 'A4', ?), ('FA', 'Ficha', 'Ficha Articulo', "
            "'Grafico', 'A4', '')",
            {QStringLiteral("[CABECERA]\r\nCamp=10;10;0;NumeroMovimiento\r\nCamp=10;20;80;DescripcionMovimiento\r\n"
                            "Camp=10;30;80;NombreCuenta")});
    listado = imprimir();
    ASSERT_TRUE(listado);
    EXPECT_EQ(listado->EditFormatoImpreso->count(), 1);
    listado->SetImpresoraIncondicional(QStringLiteral("PDF:") + Pdf());
    listado->VisualizacionPrevia->SetChecked(false);
    mensajes.Mostrados.clear();
    listado->pbListarClick(nullptr);
    // No messages means that the format was taken without the test choosing one and that the
    // form's initial number of copies is valid.
    EXPECT_EQ(mensajes.Textos(), QStringList());
    // The dash makes pdftotext write to standard output, where SalidaPrograma can pick it up.
    const QString texto = SalidaPrograma(QStringLiteral("pdftotext"), {Pdf(), QStringLiteral("-")});
    for (const char *esperado : {"Salida por Venta a Cliente", "Cliente Siete"})
        EXPECT_TRUE(texto.contains(QString::fromUtf8(esperado))) << esperado << " in:\n" << texto.toStdString();
    // These texts belong to movement 1 and to the supplier who shares code 7. Finding either would
    // mean that the range let in another movement or that the sale was given the wrong name.
    for (const char *ausente : {"Entrada por Compra", "Proveedor Siete"})
        EXPECT_FALSE(texto.contains(QString::fromUtf8(ausente))) << ausente << " in:\n" << texto.toStdString();
    CerrarForm(listado);
}
