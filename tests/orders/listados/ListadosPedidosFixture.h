// The order listings' fixtures: customer 1 ("O'NEIL") and 2, articles D'OR
// and A-001, a print format of each order type and the masters the order
// documents name; over the order module alone (with the confirmation
// document's two temporary tables), or over the main window with the order
// modules and forms registered as the program does.
#pragma once

#include "../PedidosFixture.h"

#include <support/datos/CorreoPrueba.h>
#include <support/negocio/ModulosComerciales.h>
#include <support/ventanas/NegocioFixture.h>

#include <QJsonArray>

#include <genew/core/AperturaTablas.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/listados/ConfirmacionPedido.h>
#include <orders/listados/RegistroListadosPedidos.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/MDAlmacen.h>

namespace qvn::test {

// Adds the order listings' data to whatever fixture it is given as Base, which supplies the
// company database and its helpers. A derived SetUp runs the base's SetUp first and then Datos,
// since the rows need the database open; PedidoCompleto and the tests build on those rows.
// ListadosPedidosFixture works without a window and fills the confirmation document's temporary
// tables, which Cabeceras and Lineas read back. MenuPedidosFixture works over the main window.
// Base's members are reached through this-> because they depend on the template parameter.
template <class Base> class ConDatosPedidos : public Base
{
protected:
    // The tables and rows every listing test reads.
    void Datos()
    {
        ASSERT_TRUE(
            this->EmpresaConTablas({QStringLiteral("PARAGENE"), QStringLiteral("PARAFACT"), QStringLiteral("MONEDA"),
                                    QStringLiteral("SERIE"),    QStringLiteral("CLIENTE"),  QStringLiteral("PEDIDO"),
                                    QStringLiteral("LPEDIDO"),  QStringLiteral("PARAPEDI"), QStringLiteral("ARTICULO"),
                                    QStringLiteral("LALBARAN"), QStringLiteral("IMPRESO"),  QStringLiteral("AGENTE"),
                                    QStringLiteral("FPAGO"),    QStringLiteral("TRANSPRT"), QStringLiteral("RESPDOC"),
                                    QStringLiteral("PARAALMA"), QStringLiteral("MOVIMTO"),  QStringLiteral("ALBARAN"),
                                    QStringLiteral("EMAILFMT"), QStringLiteral("PERSONAL")}));
        // An empty PARAPEDI means the base has not stored its own parameters, so they are added
        // here along with currency 1 and customer 1. PARAGENE is emptied first so that it ends
        // with a single row.
        if (this->EscalarEmpresa(QStringLiteral("SELECT COUNT(*) FROM PARAPEDI")).toInt() == 0) {
            this->Empresa("DELETE FROM PARAGENE");
            this->Empresa("INSERT INTO PARAGENE (IdRegistro, DtosCascadaVenta, IncluirPortesEnDtosVenta, "
                          "IVARgoFinanciacionVenta, TipoCambioInvertido, CodigoMonedaBase) VALUES (1, 'SI', 'NO', "
                          "'NO', 'NO', 1)");
            this->Empresa("INSERT INTO MONEDA (Codigo, Descripcion, Cambio, Decimales) VALUES (1, 'EUR', 1, 2)");
            this->Empresa("INSERT INTO PARAPEDI (IdRegistro, Series, SituacionPedido) VALUES (1, 'NO', 'Pendiente')");
            this->Empresa("INSERT INTO CLIENTE (Codigo) VALUES (1)");
        }
        this->Empresa("INSERT INTO PARAALMA (IdRegistro, ControlAlmacenes, ControlVersion, ControlNumeroLote, "
                      "ControlUbicaciones, MontajeAutomatico) VALUES (1, 'NO', 'NO', 'NO', 'NO', 'NO')");
        // An update, because customer 1 already exists by now, from the base or from the block
        // above. The doubled quotes store O'NEIL, whose apostrophe tries the quoting in the
        // listings' queries.
        this->Empresa("UPDATE CLIENTE SET Nombre = 'O''NEIL', RazonSocial = 'O''Neil Hermanos S.L.', Direccion = "
                      "'Calle Mayor 1', CodigoPostal = '48001', Poblacion = 'Bilbao', Provincia = 'Bizkaia', Pais = "
                      "'España' WHERE Codigo = 1");
        this->Empresa("INSERT INTO ARTICULO (Codigo, Descripcion, CodigoAlternativo) VALUES ('D''OR', 'Tornillo "
                      "dorado', 'ALT-7'), ('A-001', 'Tornillo', '')");
        // Both print formats share the same layout text. It is passed as a parameter, so its line
        // breaks need no escaping.
        this->Empresa("INSERT INTO IMPRESO (Codigo, Descripcion, TipoDocumento, Modo, Formato, Instrucciones) VALUES "
                      "('PC', 'Pedido papel', 'Pedido Cliente', 'Grafico', 'A4', ?), "
                      "('PE', 'Pedido correo', 'Pedido E-Mail', 'Grafico', 'A4', ?)",
                      {Formato(), Formato()});
        // Matches the 2 decimals of currency 1; the session keeps its own copy, which the inserts
        // above do not touch.
        SesionAplicacion.DecimalesMonedaBase = 2;
    }
    // An A4 confirmation format; its body ends at FinLineas, without which no
    // line fits under the header and each line takes a page of its own.
    static QString Formato()
    {
        // The body runs from 100 to 250 at 5 a line, room for some 30 lines, and the total sits
        // below it at 260.
        return QStringLiteral("[SISTEMA]\r\nInicioLineas=100\r\nAlturaLinea=5\r\nFinLineas=250\r\n[CABECERA]\r\n"
                              "Camp=10;10;0;NumeroRegistro\r\nCamp=10;20;0;Nombre\r\n[LINEAS]\r\n"
                              "Camp=10;0;0;CodigoArticulo\r\nCamp=60;0;0;Cantidad;;0.00\r\n[PIE]\r\n"
                              "Camp=10;260;0;TotalPedido;;#,##0.00");
    }
    // The first column of each row, as text.
    QStringList Columna(const QString &Sentencia, const QVariantList &Valores = {})
    {
        QStringList valores;
        // A QVariantMap is sorted by column name, so first() is the first selected column for
        // certain only when Sentencia selects just one.
        for (const QVariantMap &fila : bd::Filas(Sentencia, Valores))
            valores << fila.first().toString();
        return valores;
    }
    // An order of customer 1 dated today with one line of D'OR: 10 at 10.00 less 10 %, VAT 21 %.
    void PedidoCompleto(int Numero)
    {
        this->Empresa("INSERT INTO PEDIDO (NumeroRegistro, Fecha, CodigoCliente, CodigoMoneda, Cambio, Estado, Nombre, "
                      "RazonSocial, Direccion, CodigoPostal, Poblacion, Provincia, Pais) VALUES (?, ?, 1, 1, 1, "
                      "'Pendiente', 'O''NEIL', 'O''Neil Hermanos S.L.', 'Calle Mayor 1', '48001', 'Bilbao', "
                      "'Bizkaia', 'España')",
                      {Numero, QDate::currentDate().toString(Qt::ISODate)});
        // 10 x 10.00 = 100, less 10 % = 90, the Importe stored. VAT at 21 % adds 18.90, so the
        // order totals 108.90.
        this->Empresa("INSERT INTO LPEDIDO (NumeroRegistro, Linea, CodigoArticulo, Descripcion, Cantidad, Precio, "
                      "Dto1, Importe, PorcentajeIVA, PorcentajeRgo, Estado, CodigoCliente) VALUES (?, 1, 'D''OR', "
                      "'Tornillo dorado', 10, 10, 10, 90, 21, 0, 'Pendiente', 1)",
                      {Numero});
    }
};

// Runs the listings without a main window. The temporary tables belong to duenoTablas, so Temporal
// and LTemporal are plain pointers that must not be deleted on their own.
class ListadosPedidosFixture : public ConDatosPedidos<PedidosFixture>
{
protected:
    void SetUp() override
    {
        PedidosFixture::SetUp();
        Datos();
        // Created after Datos, when the warehouse parameters are already stored.
        almacen = std::make_unique<TMDAlmacen>();
        SesionAplicacion.CodigoUsuario = QStringLiteral("ADMIN");
        duenoTablas = std::make_unique<TComponent>();
        // The name under which the menu opens the confirmation listing, given here to a bare
        // component so that the tables have that owner without creating the form.
        duenoTablas->SetName(QStringLiteral("fPEDILCNF"));
        Temporal = new TQVNTable(duenoTablas.get());
        LTemporal = new TQVNTable(duenoTablas.get());
    }
    void TearDown() override
    {
        // Undone in reverse order, before the base closes what the tables and the module rest on.
        // Temporal and LTemporal are not valid after this.
        duenoTablas.reset();
        almacen.reset();
        PedidosFixture::TearDown();
    }
    // Creates both temporary tables for the session's user, fills them with the confirmation
    // document and returns the result of its Rellenar. Call it before Cabeceras or Lineas.
    int Rellenar(const TOpcionesConfirmacion &Opciones, TRangosConfirmacion Rangos = {})
    {
        EXPECT_TRUE(CreacionTablaOK(*Temporal, EstructuraCabeceraConfirmacion(), SesionAplicacion.CodigoUsuario));
        EXPECT_TRUE(CreacionTablaOK(*LTemporal, EstructuraLineasConfirmacion(), SesionAplicacion.CodigoUsuario));
        // An empty start date replaces both limits, even if an end date was given. The default
        // range takes in the orders PedidoCompleto dates today.
        if (Rangos.DesdeFecha.isEmpty()) {
            Rangos.DesdeFecha = QStringLiteral("01/01/2000");
            Rangos.HastaFecha = QStringLiteral("31/12/2099");
        }
        TConfirmacionPedido confirmacion(*Temporal, *LTemporal, Opciones);
        return confirmacion.Rellenar(Rangos);
    }
    QList<QVariantMap> Cabeceras()
    {
        // The temporary tables are read through the general connection, not the company's.
        return bd::Filas(QStringLiteral("SELECT * FROM ") + Temporal->TableName() +
                             QStringLiteral(" ORDER BY NumeroRegistro"),
                         {}, ConexionDatabaseGeneral);
    }
    // A derived fixture that declares its own Lineas hides this one, as the listing by article
    // does.
    QList<QVariantMap> Lineas()
    {
        return bd::Filas(QStringLiteral("SELECT * FROM ") + LTemporal->TableName() +
                             QStringLiteral(" ORDER BY NumeroRegistro, Linea"),
                         {}, ConexionDatabaseGeneral);
    }

    std::unique_ptr<TMDAlmacen> almacen;
    std::unique_ptr<TComponent> duenoTablas;
    TQVNTable *Temporal = nullptr;
    TQVNTable *LTemporal = nullptr;
};

// The main window of user ADMIN on company 1, with the order, stock and sales
// modules and the order forms registered by name.
class MenuPedidosFixture : public ConDatosPedidos<NegocioFixture>
{
protected:
    void AntesDeArrancar() override
    {
        // Both registrations must be in place before a menu item is clicked, since the forms are
        // opened by name.
        RegistrarModulosComerciales();
        RegistrarFormsListadosPedidos();
    }
    void SetUp() override
    {
        // A fatal failure inside the base's SetUp returns from that function alone; the macro
        // stops here too, so Datos does not run over a half-built window.
        ASSERT_NO_FATAL_FAILURE(NegocioFixture::SetUp());
        Datos();
        // Drops messages from the start, so a test can expect an empty list at its end.
        mensajes.Mostrados.clear();
    }
};

// An exact figure of a row as text ("108.9"); empty for NULL.
inline QString Cifra(const QVariant &Valor)
{
    if (Valor.isNull())
        return {};
    // Normalized drops trailing zeros, so 108.90 reads "108.9" whatever scale the database
    // returns. A value that is not a number comes back as its own text.
    const std::optional<Decimal> numero = Decimal::FromVariant(Valor);
    return numero ? numero->Normalized().ToString() : Valor.toString();
}

} // namespace qvn::test
