// Customer credit risk: what counts of orders, delivery notes and receivables
// under each switch, each document's total shared among its lines by their
// pending amounts, the limit test at its edges and the detail viewer's list.
#include <support/ImprimirQString.h>
#include <support/datos/ModuloFixture.h>

#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/lists/DialogosGenericos.h>
#include <genew/lists/Genemlis.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/ModalScript.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

#include <QCoreApplication>
#include <QDir>
#include <QFontMetrics>
#include <QHeaderView>
#include <QScrollBar>
#include <QSet>
#include <QTableView>

using namespace qvn;
using namespace qvn::test;

namespace {

// Asks TMDFacturacion for a customer's running risk, for its verdict against the limit, and for
// the list behind the figure. Control sets the risk switch and start date and refreshes md's
// parameters, so it comes before the calls that depend on them; Documentos writes an order, notes
// and receivables, some of which must count and others not. Riesgo gives the total as two-decimal
// text and the list cut to comparable fields. The last two tests replace the module's global list
// hook, first with a recorder and then with the real dialog, and put the former one back.
class RiesgoTest : public ModuloFixture
{
protected:
    void SetUp() override
    {
        ModuloFixture::SetUp();
        ASSERT_TRUE(EmpresaConTablas({QStringLiteral("PARAFACT"), QStringLiteral("PARAALMA"),
                                      QStringLiteral("PARAGENE"), QStringLiteral("PARAPEDI"), QStringLiteral("MONEDA"),
                                      QStringLiteral("CLIENTE"), QStringLiteral("ARTICULO"), QStringLiteral("PEDIDO"),
                                      QStringLiteral("LPEDIDO"), QStringLiteral("ALBARAN"), QStringLiteral("LALBARAN"),
                                      QStringLiteral("COBRO"), QStringLiteral("SERIE")}));
        Modulo();
        SesionAplicacion.DecimalesMonedaBase = 2;
        Empresa(QStringLiteral("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes) VALUES (1, 'NO')"));
        Empresa(QStringLiteral("INSERT INTO PARAGENE (IdRegistro, CodigoMonedaBase) VALUES (1, 1)"));
        Empresa(QStringLiteral("INSERT INTO MONEDA (Codigo, Descripcion, Decimales) VALUES (1, 'Euro', 2)"));
        Empresa(QStringLiteral("INSERT INTO PARAFACT (IdRegistro, ControlRiesgosCliente) VALUES (1, 'NO')"));
        // Receivables are tied to the customer through account 430001, not through its code.
        Empresa(QStringLiteral("INSERT INTO CLIENTE (Codigo, Nombre, CuentaContable, LimiteRiesgo) VALUES (1, 'Uno', "
                               "'430001', 0)"));
        almacen = std::make_unique<TMDAlmacen>();
        md = std::make_unique<TMDFacturacion>();
    }
    void TearDown() override
    {
        // The modules are released in the reverse order of their creation, and before the base
        // TearDown.
        md.reset();
        almacen.reset();
        ModuloFixture::TearDown();
    }
    // The default date of 1899-12-30 works as no start date, since the documents are all later.
    void Control(const QString &Valor, const QString &Desde = QStringLiteral("1899-12-30"))
    {
        Empresa(QStringLiteral("UPDATE PARAFACT SET ControlRiesgosCliente = ?, RiesgosDesdeFecha = ?"), {Valor, Desde});
        // md keeps the parameters in a dataset of its own, so the row just updated has to be read
        // again.
        md->Parametros->Refresh();
    }
    // Order 1 of two lines of 10 x 10.00 with 21 % VAT (242.00 in all), the
    // first half shipped on an invoiced note; an uninvoiced note of 60.50, a
    // transfer note; receivables of every situation.
    void Documentos()
    {
        Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, "
                               "Estado) VALUES (1, '2025-02-01', 1, 1, 1, 'Pendiente')"));
        for (int linea : {1, 2})
            Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, "
                                   "Cantidad, Precio, Importe, PorcentajeIVA, PorcentajeRgo, Estado) VALUES (1, ?, 1, "
                                   "'A-001', 10, 10, 100, 21, 0, 'Pendiente')"),
                    {linea});
        Nota(9, QStringLiteral("2025-02-10"), {}, QStringLiteral("5, 50, 21, 1, 1, 7"));
        Nota(2, QStringLiteral("2025-03-05"), {}, QStringLiteral("1, 50, 21, 0, 0, 0"));
        // The entry warehouse makes this a transfer; counted by mistake it would add 96.80.
        Nota(3, QStringLiteral("2025-03-05"), QStringLiteral("DEP"), QStringLiteral("1, 80, 21, 0, 0, 0"));
        // Number, amount, situation and reference. Only the 100 and the 20 count; the three of
        // 1000 are out by their situation or for having a reference, and their size makes a wrong
        // one plain to see.
        const QStringList cobros{
            QStringLiteral("1, 100, 'Pendiente', ''"), QStringLiteral("2, 1000, 'Fuera Riesgo', ''"),
            QStringLiteral("3, 1000, 'Impagado Inactivo', ''"), QStringLiteral("4, 1000, 'Pendiente', 'REF'"),
            QStringLiteral("5, 20, 'Impagado', ''")};
        for (const QString &cobro : cobros)
            Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroOrden, Cambio, FechaFactura, "
                                   "FechaVencimiento, CodigoCuenta, NumeroEfecto, Importe, Situacion, Referencia) "
                                   "VALUES (2025, 1, 1, '2025-01-15', '2025-02-15', '430001', ") +
                    cobro + u')');
    }
    // Quantity, amount, VAT, order, order line and invoice of the note's line.
    void Nota(int Numero, const QString &Fecha, const QString &Almacen, const QString &Linea)
    {
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoMoneda, Cambio, "
                               "CodigoAlmacenEntrada) VALUES (?, ?, 1, 1, 1, ?)"),
                {Numero, Fecha, Almacen});
        // Linea is pasted into the statement as it is, so its six values must follow the order of
        // the last six columns.
        Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Importe, "
                               "PorcentajeIVA, NumeroRegistro, LineaRegistro, NumeroFactura) VALUES (") +
                QString::number(Numero) + QStringLiteral(", 1, 'A-001', ") + Linea + u')');
    }
    QString Riesgo(QStringList *Lineas = nullptr)
    {
        QString lista;
        const Decimal riesgo = md->RiesgoEnCurso(1, lista);
        // Field 3, the document's date, is dropped; 4 and 5 are the due date and the situation,
        // blank for orders and notes. Lines are appended, so the caller passes an empty list.
        if (Lineas)
            for (const QString &linea : lista.split(QStringLiteral("\r\n"), Qt::SkipEmptyParts))
                *Lineas << linea.section(u';', 0, 2) + u';' + linea.section(u';', 4, 5);
        return riesgo.Rescaled(2).ToString();
    }
    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TMDFacturacion> md;
};

TEST_F(RiesgoTest, CadaInterruptorCuentaSusDocumentos)
{
    Documentos();
    struct Caso
    {
        const char *Control;
        const char *Desde;
        const char *Riesgo;
        bool Impagados;
        QStringList Lista;
    };
    const QStringList cobros{QStringLiteral("Cobro;2025/1/1;100;15/02/2025;Pendiente"),
                             QStringLiteral("Cobro;2025/5/1;20;15/02/2025;Impagado")};
    // Under SI the order gives 60.50 and 121, note 2 gives 60.50 and the receivables 100 and 20,
    // in all 362.00. P1 leaves out the order's 181.50 and gives 180.50. NO gives 0 and an empty
    // list.
    const Caso casos[] = {
        {"NO", "1899-12-30", "0.00", false, {}},
        {"SI", "1899-12-30", "362.00", true,
         QStringList{QStringLiteral("Pedido;1/1;60,5; ; "), QStringLiteral("Pedido;1/2;121; ; "),
                     QStringLiteral("Albaran;2/1;60,5; ; ")} +
             cobros},
        {"P1", "1899-12-30", "180.50", true, QStringList{QStringLiteral("Albaran;2/1;60,5; ; ")} + cobros},
        // From March: the order and the receivables due in February are left out.
        {"SI", "2025-03-01", "60.50", true, {QStringLiteral("Albaran;2/1;60,5; ; ")}},
    };
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.Control) + " " + caso.Desde);
        Control(QString::fromLatin1(caso.Control), QString::fromLatin1(caso.Desde));
        QStringList lista;
        EXPECT_EQ(Riesgo(&lista), QString::fromLatin1(caso.Riesgo));
        EXPECT_EQ(lista, caso.Lista);
        // With a start date in March the unpaid receivable due in February is still reported,
        // although it is no longer in the list; under NO it is not reported.
        EXPECT_EQ(md->TieneEfectosImpagados(1), caso.Impagados);
    }
    EXPECT_TRUE(mensajes.Textos().isEmpty()) << mensajes.Textos().join(u'\n').toStdString();
}

// The risk counts each document by the company's switches as they stand at
// the call, as its own totals function does: an order and a note with
// discounts in cascade or added up, the note at a rate stored straight or
// inverted, each count their total in the base currency.
TEST_F(RiesgoTest, LosInterruptoresDeLaEmpresaCuentanComoEnLosTotalesDeCadaDocumento)
{
    Control(QStringLiteral("SI"));
    // Two discounts are needed to tell the settings apart: in cascade, 10 and 5 % take 100 to 90
    // and then to 85.50; added up, 15 % takes it to 85.
    Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, Estado, "
                           "DtoComercial, DtoPPago) VALUES (1, '2025-02-01', 1, 1, 1, 'Pendiente', 10, 5)"));
    Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, Cantidad, "
                           "Precio, Importe, PorcentajeIVA, PorcentajeRgo, Estado) VALUES (1, 1, 1, 'A-001', 10, 10, "
                           "100, 21, 0, 'Pendiente')"));
    // The rate of 2 makes straight and inverted differ, one multiplying where the other divides;
    // with 1, as in the order, both give the same.
    Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoMoneda, Cambio, "
                           "DtoComercial, DtoPPago) VALUES (1, '2025-03-05', 1, 1, 2, 10, 5)"));
    Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Importe, "
                           "PorcentajeIVA) VALUES (1, 1, 'A-001', 1, 200, 21)"));
    const auto total = [this](const char *Funcion) {
        const QString texto = EscalarEmpresa(QStringLiteral("SELECT dbo.") + QLatin1String(Funcion) +
                                             QStringLiteral("(1, 'Todo,EnMonedaBase')"))
                                  .toString();
        // Takes what follows the first "Total", then what lies between the equals sign and the end
        // of the line: "Total=103.46" gives 103.46. Text that does not parse counts as 0.
        return Decimal::Parse(texto.section(QStringLiteral("Total"), 1, 1).section(u'=', 1, 1).section(u'\r', 0, 0))
            .value_or(Decimal());
    };
    struct Caso
    {
        const char *Cascada;
        const char *Invertido;
    };
    const Caso casos[] = {{"SI", "NO"}, {"NO", "NO"}, {"SI", "SI"}, {"NO", "SI"}};
    QSet<QString> riesgos;
    for (const Caso &caso : casos) {
        SCOPED_TRACE(std::string(caso.Cascada) + " " + caso.Invertido);
        // md is not refreshed here, so the new settings have to be read by the call itself.
        Empresa(QStringLiteral("UPDATE PARAGENE SET DtosCascadaVenta = ?, TipoCambioInvertido = ?"),
                {QString::fromLatin1(caso.Cascada), QString::fromLatin1(caso.Invertido)});
        // Order and note are both number 1, which is why total can pass a fixed argument to either
        // function.
        const Decimal esperado = total("fnZembro_CalculaTotalesPedido") + total("fnZembro_CalculaTotalesAlbaran");
        EXPECT_EQ(md->RiesgoEnCurso(1).Rescaled(2).ToString(), esperado.Rescaled(2).ToString());
        riesgos.insert(esperado.Rescaled(2).ToString());
    }
    // Each setting gives its own figures.
    EXPECT_EQ(riesgos.size(), 4) << QStringList(riesgos.values()).join(u' ').toStdString();
}

// What an order line has still to ship counts whether or not the warehouse
// module is open.
// Each document counts at its own rate and date, whatever the documents read
// before it: a customer's risk and list are those of each of its documents
// alone, put together.
TEST_F(RiesgoTest, CadaDocumentoCuentaASuCambioYFecha)
{
    Control(QStringLiteral("SI"));
    // Customer c's order and note, at rate Cambio and of date Fecha, of two lines each.
    const auto documentos = [this](int Cliente, const char *Cambio, const char *Fecha) {
        // Order and note take the customer's number as their own, which keeps the keys apart when
        // both sets end up under customer 1.
        Empresa(QStringLiteral("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, "
                               "Estado) VALUES (?, ?, ?, 1, ?, 'Pendiente')"),
                {Cliente, QString::fromLatin1(Fecha), Cliente, QString::fromLatin1(Cambio)});
        Empresa(QStringLiteral("INSERT INTO ALBARAN (NumeroAlbaran, Fecha, CodigoCliente, CodigoMoneda, Cambio) VALUES "
                               "(?, ?, ?, 1, ?)"),
                {Cliente, QString::fromLatin1(Fecha), Cliente, QString::fromLatin1(Cambio)});
        for (int linea : {1, 2}) {
            Empresa(QStringLiteral("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoCliente, CodigoArticulo, "
                                   "Cantidad, Precio, Importe, PorcentajeIVA, PorcentajeRgo, Estado) VALUES (?, ?, ?, "
                                   "'A-001', 4, 25, 100, 21, 0, 'Pendiente')"),
                    {Cliente, linea, Cliente});
            Empresa(QStringLiteral("INSERT INTO LALBARAN (NumeroAlbaran, Linea, CodigoArticulo, Cantidad, Importe, "
                                   "PorcentajeIVA) VALUES (?, ?, 'A-001', 1, 40, 10)"),
                    {Cliente, linea});
        }
    };
    // Rate and date both differ between the two sets, so a value carried over from one document to
    // the next would change the sum or the dates listed.
    documentos(1, "1", "2025-03-05");
    documentos(2, "2", "2025-04-07");
    const Decimal riesgoPrimero = md->RiesgoEnCurso(1);
    const Decimal riesgoSegundo = md->RiesgoEnCurso(2);
    ASSERT_NE(riesgoPrimero, riesgoSegundo);
    // Only the headers change customer; the lines of order 2 keep 2 in CodigoCliente. The sum
    // below comes out only if the header decides whose the order is.
    Empresa(QStringLiteral("UPDATE PEDIDO SET CodigoCliente = 1"));
    Empresa(QStringLiteral("UPDATE ALBARAN SET CodigoCliente = 1"));
    QString lista;
    EXPECT_EQ(md->RiesgoEnCurso(1, lista), riesgoPrimero + riesgoSegundo);
    // Two order lines and two note lines carry each date, one entry apiece.
    EXPECT_EQ(lista.count(QStringLiteral("07/04/2025")), 4) << lista.toStdString();
    EXPECT_EQ(lista.count(QStringLiteral("05/03/2025")), 4) << lista.toStdString();
}

TEST_F(RiesgoTest, LosPedidosCuentanSinElModuloDeAlmacen)
{
    Documentos();
    Control(QStringLiteral("SI"));
    // The half-shipped line is the one at stake: its pending 60.50 must be worked out without the
    // module. The reset in TearDown then meets an empty pointer and does nothing.
    almacen.reset();
    EXPECT_EQ(Riesgo(), QStringLiteral("362.00"));
}

TEST_F(RiesgoTest, ElLimiteDelClienteOElDeOficio)
{
    Control(QStringLiteral("SI"));
    // The customer's own limit is still 0, so this default is the one in force.
    Empresa(QStringLiteral("UPDATE PARAFACT SET LimiteRiesgoPorDefecto = 5000"));
    md->Parametros->Refresh();
    Empresa(QStringLiteral("INSERT INTO COBRO (Ejercicio, NumeroEfecto, NumeroOrden, Importe, Cambio, Situacion, "
                           "CodigoCuenta) VALUES (2025, 1, 1, 5000, 1, 'Pendiente', '430001')"));
    // Exactly at the limit is not at risk; one cent more is.
    EXPECT_FALSE(md->EstaEnRiesgo(1));
    Empresa(QStringLiteral("UPDATE COBRO SET Importe = 5000.01"));
    EXPECT_TRUE(md->EstaEnRiesgo(1));
    // A limit of -1 takes the customer out of the test, with 5000.01 still pending.
    Empresa(QStringLiteral("UPDATE CLIENTE SET LimiteRiesgo = -1"));
    EXPECT_FALSE(md->EstaEnRiesgo(1));
    // The customer's own 6000 goes before the default 5000, which 5000.01 would exceed.
    Empresa(QStringLiteral("UPDATE CLIENTE SET LimiteRiesgo = 6000"));
    EXPECT_FALSE(md->EstaEnRiesgo(1));
    Control(QStringLiteral("NO"));
    // With the control off even a limit of 1 is not applied.
    Empresa(QStringLiteral("UPDATE CLIENTE SET LimiteRiesgo = 1"));
    EXPECT_FALSE(md->EstaEnRiesgo(1));
}

TEST_F(RiesgoTest, ElDetalleEnElVisorDeListas)
{
    Documentos();
    Control(QStringLiteral("P1"));
    QString parametros, datos;
    // The hook is shared state and its replacement refers to locals of this test, so the former
    // one must be back before they go.
    const auto anterior = TModuloDatos::Ganchos().MantenimientoLista;
    TModuloDatos::Ganchos().MantenimientoLista = [&](const QString &Parametros, const QString &Datos) {
        parametros = Parametros;
        datos = Datos;
        return QString();
    };
    md->VerDetalleRiesgoEnCurso(1);
    TModuloDatos::Ganchos().MantenimientoLista = anterior;
    EXPECT_TRUE(parametros.startsWith(u"Titulo=Detalle de Riesgo en Curso del Cliente: 1\r\n"));
    EXPECT_TRUE(parametros.contains(u"\r\nNumeroCampos=6\r\n"));
    EXPECT_TRUE(parametros.endsWith(u"\r\nModo=Consulta"));
    // The viewer's data has bars between fields, whereas the list from RiesgoEnCurso uses
    // semicolons.
    EXPECT_TRUE(datos.startsWith(u"Albaran|2/1|60,5|")) << datos.toStdString();
    // Three rows, the note and two receivables, of six fields with five bars each.
    EXPECT_EQ(datos.count(u'|'), 15);
}

// The detail in the real list viewer: six titled columns, none cut, all
// within the window's 620 pixels, the amounts right-aligned; pictured into
// the folder QVN_CAPTURAS names (under xvfb-run).
TEST_F(RiesgoTest, ElDetalleEnSuVentana)
{
    Documentos();
    Control(QStringLiteral("P1"));
    const auto anterior = TModuloDatos::Ganchos().MantenimientoLista;
    TModuloDatos::Ganchos().MantenimientoLista = &TDialogosGenericos::MantenimientoLista;
    QString titulo;
    QStringList columnas;
    QList<TAlignment> alineaciones;
    QStringList cortados;
    // Starts at -1, so that the check for 0 fails if the script never runs.
    int desplazamiento = -1;
    int filas = 0;
    TModalScript guion;
    // The script runs while the dialog is open inside VerDetalleRiesgoEnCurso, so it has to be set
    // before that call, and all that the test checks is copied out here.
    guion.Answer([&](TForm &F) {
        // Casting to a reference throws if some other form comes up.
        auto &lista = dynamic_cast<TfGENEMLIS &>(F);
        titulo = lista.Caption();
        const TDBGridColumns &c = lista.DBGrid1->Columns();
        for (int i = 0; i < c.Count(); ++i)
            if (TColumn *columna = c.Items(i); columna->Visible() && columna->Field()) {
                columnas << (columna->Title().Caption().isEmpty() ? columna->Field()->DisplayLabel()
                                                                  : columna->Title().Caption());
                alineaciones << columna->Alignment();
                // The title is measured in bold, and a column narrower than that counts as cut.
                QFont negrita = lista.DBGrid1->View()->horizontalHeader()->font();
                negrita.setBold(true);
                if (columna->Width() < QFontMetrics(negrita).horizontalAdvance(columnas.last()))
                    cortados << columnas.last();
            }
        // Lets pending layout finish first; the scroll bar's maximum is 0 only when the columns
        // fit.
        QCoreApplication::processEvents();
        desplazamiento = lista.DBGrid1->View()->horizontalScrollBar()->maximum();
        filas = lista.DBGrid1->DataSource()->DataSet()->RecordCount();
        // With the variable unset or empty no picture is taken, and the checks are the same.
        const QString carpeta = qEnvironmentVariable("QVN_CAPTURAS");
        if (!carpeta.isEmpty()) {
            for (int i = 0; i < 10; ++i)
                QCoreApplication::processEvents();
            F.grab().save(QDir(carpeta).filePath(QStringLiteral("detalle-riesgo.png")));
        }
        // Ends the dialog, so that the call that opened it can return.
        F.Close();
    });
    md->VerDetalleRiesgoEnCurso(1);
    TModuloDatos::Ganchos().MantenimientoLista = anterior;
    EXPECT_EQ(titulo, QStringLiteral("Detalle de Riesgo en Curso del Cliente: 1"));
    EXPECT_EQ(columnas, QStringList({QStringLiteral("T.Documento"), QStringLiteral("N.Documento"),
                                     QStringLiteral("Importe"), QStringLiteral("F.Documento"),
                                     QStringLiteral("F.Vencimiento"), QStringLiteral("Situacion")}));
    EXPECT_EQ(cortados, QStringList());
    EXPECT_EQ(desplazamiento, 0);
    // Fatal, because the next checks read positions 2 and 0.
    ASSERT_EQ(alineaciones.size(), 6);
    EXPECT_EQ(alineaciones[2], TAlignment::taRightJustify);
    EXPECT_EQ(alineaciones[0], TAlignment::taLeftJustify);
    EXPECT_EQ(filas, 3);
}

} // namespace
