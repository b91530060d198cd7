/*
 * Sets up the sales data module and the little that its other rules need from the start. The
 * constructor publishes the global instance, registers the SQL functions, creates the table
 * components closed and finally opens the parameters. The currency and grouping tables carry
 * handlers that fill them with starting rows when they are opened and found empty. Parameter
 * readings go through one method that opens the table again if it has been closed.
 */
#include "MDFacturacion.h"

#include "MDFacturacionExt.h"
#include "TotalesAlbaran.h"

#include <genew/data/Mensajes.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <orders/MDCommonComercial.h>
#include <orders/TotalesPedido.h>
#include <platform/data/Field.h>

namespace qvn {

TMDFacturacion *MDFacturacion = nullptr;

const TMetaClass &TMDFacturacion::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDFacturacion"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDFacturacion::TMDFacturacion(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDFacturacion"));
    // The global is set before the table members are filled, so code reached from the lines below
    // cannot use a table through it until that table's own line has run.
    MDFacturacion = this;
    RegistrarFuncionTotalesAlbaran();
    // The risk reads the orders' totals and what their lines have still to ship.
    RegistrarFuncionTotalesPedido();
    RegistrarFuncionesEstadoPedido();
    Parametros = CrearTabla(QStringLiteral("Parametros"), QStringLiteral("PARAFACT"));
    Albaran = CrearTabla(QStringLiteral("Albaran"), QStringLiteral("ALBARAN"));
    LAlbaran = CrearTabla(QStringLiteral("LAlbaran"), QStringLiteral("LALBARAN"));
    Serie = CrearTabla(QStringLiteral("Serie"), QStringLiteral("SERIE"));
    Cliente = CrearTabla(QStringLiteral("Cliente"), QStringLiteral("CLIENTE"));
    Articulo = CrearTabla(QStringLiteral("Articulo"), QStringLiteral("ARTICULO"));
    Agente = CrearTabla(QStringLiteral("Agente"), QStringLiteral("AGENTE"));
    Moneda = CrearTabla(QStringLiteral("Moneda"), QStringLiteral("MONEDA"));
    // The handler runs when the table opens, so it has to be attached while the table is still
    // closed; otherwise an empty currency table could open without its first row.
    Moneda->SetAfterOpen([this](TDataSet *DataSet) { MonedaAfterOpen(DataSet); });
    Cobro = CrearTabla(QStringLiteral("Cobro"), QStringLiteral("COBRO"));
    FPago = CrearTabla(QStringLiteral("FPago"), QStringLiteral("FPAGO"));
    Factura = CrearTabla(QStringLiteral("Factura"), QStringLiteral("FACTURA"));
    Tarifa = CrearTabla(QStringLiteral("Tarifa"), QStringLiteral("TARIFA"));
    Agrpcion = CrearTabla(QStringLiteral("Agrpcion"), QStringLiteral("AGRPCION"));
    Agrpcion->SetAfterOpen([this](TDataSet *DataSet) { AgrpcionAfterOpen(DataSet); });
    Vencimiento = CrearTabla(QStringLiteral("Vencimiento"), QStringLiteral("VENCIMTO"));
    Proveedor = CrearTabla(QStringLiteral("Proveedor"), QStringLiteral("PROVEEDR"));
    Pago = CrearTabla(QStringLiteral("Pago"), QStringLiteral("PAGO"));
    Pedido = CrearTabla(QStringLiteral("Pedido"), QStringLiteral("PEDIDO"));
    LPedido = CrearTabla(QStringLiteral("LPedido"), QStringLiteral("LPEDIDO"));
    Query1 = new TQVNQuery(this);
    Query1->SetName(QStringLiteral("Query1"));
    LMascara = CrearTabla(QStringLiteral("LMascara"), QStringLiteral("LMASCARA"));
    Efectivo = CrearTabla(QStringLiteral("Efectivo"), QStringLiteral("EFECTIVO"));
    LCentral = CrearTabla(QStringLiteral("LCentral"), QStringLiteral("LCENTRAL"));
    FacturaProvisional = CrearTabla(QStringLiteral("FacturaProvisional"), QStringLiteral("FACTURA2"));
    Intrastat = CrearTabla(QStringLiteral("Intrastat"), QStringLiteral("INTRSTAT"));
    Mercancia = CrearTabla(QStringLiteral("Mercancia"), QStringLiteral("MERCNCIA"));
    // Comes last because it opens Parametros, which must already exist. The null sender marks the
    // call as the constructor's own.
    ModuloDatosCreate(nullptr);
}

TMDFacturacion::~TMDFacturacion()
{
    // A module created later takes over the global. Destroying the earlier one must then leave the
    // pointer alone, hence the comparison.
    if (MDFacturacion == this)
        MDFacturacion = nullptr;
}

// Creates the component with the module as its owner and leaves it closed. The component's name
// and the database table's may differ, as with FacturaProvisional on FACTURA2.
TQVNTable *TMDFacturacion::CrearTabla(const QString &Nombre, const QString &NombreTabla)
{
    auto *tabla = new TQVNTable(this);
    tabla->SetName(Nombre);
    tabla->SetTableName(NombreTabla);
    return tabla;
}

void TMDFacturacion::ModuloDatosCreate(TComponent *Sender)
{
    // The tag tells who made the call: 1 from the constructor, which passes null, and 0 when a
    // sender is given.
    SetTag(Sender ? 0 : 1);
    // Only the parameters open here: the other tables wait for their first
    // use, so that a new company's first currency is the one its user types.
    if (ModuloDatos)
        ModuloDatos->AbrirEIniciarTablaOK(Parametros);
}

// Adds the base currency, with an exchange rate of 1, only when the table has no rows, so opening
// it again changes nothing.
void TMDFacturacion::MonedaAfterOpen(TDataSet *DataSet)
{
    if (!TModuloDatos::EsTablaVacia(DataSet))
        return;
    try {
        DataSet->Append();
        DataSet->FieldByName(QStringLiteral("Codigo"))->SetAsInteger(1);
        DataSet->FieldByName(QStringLiteral("Descripcion"))->SetAsString(QStringLiteral("Peseta"));
        DataSet->FieldByName(QStringLiteral("Abreviatura"))->SetAsString(QStringLiteral("Pts"));
        DataSet->FieldByName(QStringLiteral("Cambio"))->SetAsInteger(1);
        DataSet->FieldByName(QStringLiteral("Redondeo"))->SetAsString(QStringLiteral("SI"));
        DataSet->Post();
    } catch (const std::exception &) {
        // A failed write is told and does not reach whoever opened the table. Cancel drops the
        // half-written row, so the table is not left in insert mode.
        MensajeAviso(QStringLiteral("¡No se ha podido grabar la moneda!"));
        DataSet->Cancel();
    }
}

// Gives an empty table its two starting groupings: "1" does not group delivery notes and "2" does.
// Neither groups by address.
void TMDFacturacion::AgrpcionAfterOpen(TDataSet *DataSet)
{
    if (!TModuloDatos::EsTablaVacia(DataSet))
        return;
    // Each call posts its own row, so the Cancel after a failure discards only the row being
    // written at that moment.
    const auto agregar = [DataSet](const QString &Codigo, const QString &Descripcion, const QString &Agrupar) {
        DataSet->Append();
        DataSet->FieldByName(QStringLiteral("Codigo"))->SetAsString(Codigo);
        DataSet->FieldByName(QStringLiteral("Descripcion"))->SetAsString(Descripcion);
        DataSet->FieldByName(QStringLiteral("AgruparAlbaranes"))->SetAsString(Agrupar);
        DataSet->FieldByName(QStringLiteral("AgruparDirecciones"))->SetAsString(QStringLiteral("NO"));
        DataSet->Post();
    };
    try {
        agregar(QStringLiteral("1"), QStringLiteral("Albaran-Factura"), QStringLiteral("NO"));
        agregar(QStringLiteral("2"), QStringLiteral("Mensual"), QStringLiteral("SI"));
    } catch (const std::exception &) {
        MensajeAviso(QStringLiteral("¡No se ha podido grabar la agrupación!"));
        DataSet->Cancel();
    }
}

// The list holds the names between colons, and the name is searched with its colons so that only a
// whole one matches: "Generar" is not found in ":GenerarAlbaran:". The first and last names of the
// list need their outer colons too. Without the companion module the answer is false, whatever the
// list holds.
bool TMDFacturacion::MetodoExtImplementado(const QString &NombreMetodo) const
{
    return MDFacturacionExt &&
           ListaMetodosExtImplementados.contains(QLatin1Char(':') + NombreMetodo + QLatin1Char(':'));
}

// Returns the field of the current parameter row as text. The table is normally open already; if
// not, it is opened here, and a failure to open gives an empty text.
QString TMDFacturacion::Parametro(const QString &Campo)
{
    if (!Parametros->Active() && !(ModuloDatos && ModuloDatos->AbrirEIniciarTablaOK(Parametros)))
        return {};
    // FindField answers null for a column the table does not have, where FieldByName would raise
    // an error. The caller gets an empty text, the same as for a column left blank, and cannot
    // tell the two apart.
    const TField *campo = Parametros->FindField(Campo);
    return campo ? campo->AsString() : QString();
}

QString TMDFacturacion::ParametrosSeries()
{
    return Parametro(QStringLiteral("Series"));
}

QString TMDFacturacion::ParametrosCfgOrganismoTributario()
{
    return Parametro(QStringLiteral("CfgOrganismoTributario"));
}

QString TMDFacturacion::ParametrosCfgTransporte()
{
    return Parametro(QStringLiteral("CfgTransporte"));
}

} // namespace qvn
