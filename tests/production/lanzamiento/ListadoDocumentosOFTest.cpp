// The order documents listing's header rows for orders of P-001 (route "",
// one operation, two A-001 a piece): labels by inner pack, delivery weeks,
// the first customer order line, one header per component when separated,
// and the attached documents printed only when the print system prints them.
#include "LanzamientoFixture.h"

#include <support/TempFolder.h>

#include <genew/core/AperturaTablas.h>
#include <platform/data/Field.h>
#include <platform/report/PrintSystem.h>
#include <production/lanzamiento/DocumentosOF.h>

#include <QFile>

namespace qvn::test {
namespace {

class ListadoDocumentosOF : public LanzamientoFixture
{
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(LanzamientoFixture::SetUp());
        ASSERT_TRUE(ExistenciaTablasOK({QStringLiteral("ENVASE"), QStringLiteral("MOVIMTO")}));
        RutaCamino();
        cabecera = TablaTemporal(EstructuraCabeceraDocumentosOF());
        lineas = TablaTemporal(EstructuraLineasDocumentosOF());
        ASSERT_TRUE(cabecera && lineas);
    }
    TQVNTable *TablaTemporal(const QString &Estructura)
    {
        auto *tabla = new TQVNTable(&dueno);
        tabla->SetDatabaseName(QStringLiteral("QVNPDX"));
        tabla->SetTableName(QStringLiteral("TMP%1").arg(++tablas));
        return CreacionTablaOK(*tabla, Estructura, QStringLiteral("ADMIN")) ? (tabla->Open(), tabla) : nullptr;
    }
    void Orden(int Numero, double Cantidad, const QString &Entrega, const QString &Pedido = {})
    {
        Empresa(QStringLiteral("INSERT INTO ORDEN (Numero, CodigoArticulo, Cantidad, FechaEntrega, NumeroPedido, "
                               "Situacion) VALUES (?, 'P-001', ?, ?, ?, 'Abierta')"),
                {Numero, Cantidad, Entrega, Pedido});
    }
    // Each header row: the columns asked for, "|" between them.
    QStringList Cabeceras(const QStringList &Columnas)
    {
        QStringList filas;
        for (cabecera->First(); !cabecera->Eof(); cabecera->Next()) {
            QStringList f;
            for (const QString &c : Columnas)
                f << cabecera->FieldByName(c)->AsString();
            filas << f.join(u'|');
        }
        return filas;
    }

    TQVNTable *cabecera = nullptr, *lineas = nullptr;
    int tablas = 0;
};

TEST_F(ListadoDocumentosOF, LabelsWeeksAndTheFirstOrderLine)
{
    Empresa(QStringLiteral("UPDATE ARTICULO SET CantidadPorEnvaseInterno = 10 WHERE Codigo = 'P-001'"));
    Orden(1, 25, QStringLiteral("2026-01-02 00:00:00.000"), QStringLiteral("1234/5,1240/2"));
    Orden(2, 20, QStringLiteral("2025-12-29 00:00:00.000"));
    Orden(3, 10, QStringLiteral("2027-01-01 00:00:00.000"));
    TOpcionesListadoDocumentosOF opciones;
    opciones.Etiquetas = true;
    opciones.SepararPorComponentes = false;
    EXPECT_EQ(RellenarDocumentosOF(*cabecera, *lineas, opciones), 3);
    EXPECT_EQ(Cabeceras({QStringLiteral("NumeroOrden"), QStringLiteral("NumeroCopias"), QStringLiteral("SemanaEntrega"),
                         QStringLiteral("Ejercicio"), QStringLiteral("NumeroPedido1"), QStringLiteral("LineaPedido1"),
                         QStringLiteral("CantidadUltimaEntrada")}),
              (QStringList{QStringLiteral("1|3|1|2026|1234|5|0"), QStringLiteral("2|2|1|2026|||0"),
                           QStringLiteral("3|1|53|2026|||0")}));
    // The order document prints one copy whatever the packs.
    opciones.Etiquetas = false;
    RellenarDocumentosOF(*cabecera, *lineas, opciones);
    EXPECT_EQ(Cabeceras({QStringLiteral("NumeroCopias")}),
              (QStringList{QStringLiteral("1"), QStringLiteral("1"), QStringLiteral("1")}));
}

// Separated by components, an order gets a header per component of its
// operations in the sequence range, and none when it has none there.
TEST_F(ListadoDocumentosOF, SeparatedOrdersHaveAHeaderPerComponentInTheSequenceRange)
{
    Orden(1, 5, QStringLiteral("2026-03-10 00:00:00.000"));
    Orden(2, 5, QStringLiteral("2026-03-10 00:00:00.000"));
    Empresa(QStringLiteral("INSERT INTO OORDEN (NumeroOrden, NumeroSecuencia, CodigoComponente, NumeroOperacion) "
                           "VALUES (1, 10, 'P-001', 10), (1, 20, 'S-001', 10), (2, 90, 'P-001', 10)"));
    TOpcionesListadoDocumentosOF opciones;
    opciones.Lineas.HastaSecuencia = 50;
    EXPECT_EQ(RellenarDocumentosOF(*cabecera, *lineas, opciones), 2);
    EXPECT_EQ(Cabeceras({QStringLiteral("NumeroOrden"), QStringLiteral("CodigoComponente")}),
              (QStringList{QStringLiteral("1|P-001"), QStringLiteral("1|S-001")}));
    // Each header's lines are those of its own component.
    QStringList componentes;
    for (lineas->First(); !lineas->Eof(); lineas->Next())
        if (const QString c = lineas->FieldByName(QStringLiteral("CodigoComponente"))->AsString();
            !componentes.contains(c))
            componentes << c;
    EXPECT_EQ(componentes, (QStringList{QStringLiteral("P-001"), QStringLiteral("S-001")}));
}

// A PDF attached to an order goes to the printer; a script is only listed.
TEST_F(ListadoDocumentosOF, OnlyPrintableAttachmentsArePrinted)
{
    TempFolder carpeta;
    const QString pdf = carpeta.File(QStringLiteral("plano.pdf")), guion = carpeta.File(QStringLiteral("borrar.sh"));
    for (const QString &archivo : {pdf, guion}) {
        QFile f(archivo);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("%PDF-1.4\n");
    }
    Empresa(QStringLiteral("INSERT INTO DOCUTRON (NombreTabla, ClaveTabla, Nombre, Ubicacion) VALUES ('ORDEN', '7', "
                           "'Plano', ?), ('ORDEN', '7', 'Guion', ?), ('ORDEN', '70', 'Fuera', ?)"),
            {pdf, guion, pdf});
    TRecordingPrintSystem impresora;
    SetPrintSystem(&impresora);
    const QStringList noImpresos = ImprimirDocumentacionOF(1, 10);
    SetPrintSystem(nullptr);
    ASSERT_EQ(impresora.Jobs.size(), 1);
    EXPECT_EQ(impresora.Jobs.first().Title, u"plano.pdf");
    ASSERT_EQ(noImpresos.size(), 1);
    EXPECT_TRUE(noImpresos.first().startsWith(guion)) << noImpresos.first().toStdString();
}

} // namespace
} // namespace qvn::test
