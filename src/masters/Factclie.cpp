/*
 * Runs the customer master window: it declares pages and columns, builds the extra controls and
 * detail grids, and governs how a CLIENTE row is filled, checked, stored and undone. The
 * constructor builds the controls first and ties the events afterwards. A post first checks the
 * record, which may ask for a ledger account, and then writes that account in a transaction the
 * customer's own post joins. When the customer shown changes, the details are ranged on its
 * number. Details stored under a new customer are remembered until the post succeeds, so that a
 * cancel can remove them.
 */
#include "Factclie.h"

#include "EditorSecretos.h"
#include "RegistroMaestros.h"

#include <genew/core/ConexionesEmpresa.h>
#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/IdentificadoresFiscales.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDataSource.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/dbgrid/QVNDBGrid.h>
#include <genew/forms/GruposAnalisisRejilla.h>
#include <genew/forms/ItemsFiltroValor.h>
#include <genew/forms/MarcoFormularios.h>
#include <genew/forms/PlantillasControles.h>
#include <genew/listados/Genecpro.h>
#include <genew/lists/Genevmem.h>
#include <genew/maestros/EliminacionLinea.h>
#include <genew/modulo/BusquedaDatos.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/PeticionesDialogos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/search/BusquedaRegistros.h>
#include <genew/servicios/ServiciosSoporte.h>
#include <platform/base/Exception.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/DBGrids.h>
#include <quotations/Oclimodu.h>
#include <sales/MDFacturacion.h>
#include <warehouse/MDAlmacen.h>

#include <QHash>
#include <QPlainTextEdit>
#include <QStyle>
#include <QTimer>

namespace qvn {

namespace {

const char *const Porcentaje = "#,##0.00";

// The position in this list is the number stored in ClaveIdPaisResidencia, so entries must stay in
// order. "3 - Pasaporte" stands at index 3: choosing it stores the text before " - ", which is 3,
// and MostrarClaveIdPaisResidencia turns that 3 back into the index. The blank at index 0 stores
// an empty value.
const QStringList ClavesIdPaisResidencia =
    ListaValores({"", "1 - NIF", "2 - NIF Intracomunitario", "3 - Pasaporte", "4 - Doc. Oficial de Identificación",
                  "5 - Certificado de Residencia Fiscal", "6 - Otro Documento"});

// One list serves two purposes in ValidarCuentaContable: it tells whether the bank details
// changed, and it names the columns copied to the ledger account. The values there are gathered by
// splitting this same text, so names and values keep the same order.
const QString CamposBancarios =
    QStringLiteral("CodigoEntidad;CodigoSucursal;DigitosControl;NumeroCuenta;CodigoIBAN;CodigoSWIFT");

// The keys of a Key=Value memo: their default and the values the editor offers.
struct TClaveINI
{
    // Keys that share one default and one set of options; EdicionClaves writes a separate line for
    // each of them.
    QStringList Claves;
    const char *Defecto;
    // Comma-separated values to offer. When left empty, the key gets no option line at all, though
    // it still gets its default line.
    const char *Opciones = "";
};

// The settings the document programs read for the customer.
const QList<TClaveINI> ClavesInstrucciones{
    {{"AlbaranesValorados", "OfertasValoradas"}, "SI", "SI,NO"},
    {{"DetallarRutaEnOferta", "DetallarRutaEnAlbaran", "DetallarRutaEnFactura"}, "NO", "SI,NO"},
    {{"ImpresoOfertaCliente", "ImpresoOfertaClienteEMail", "ImpresoPedidoCliente", "ImpresoPedidoClienteEMail",
      "ImpresoAlbaran", "ImpresoAlbaranEMail", "ImpresoFactura", "ImpresoFacturaEMail", "ImpresoListaEmpaque",
      "ImpresoEtiquetaODETTE", "ImpresoEtiquetaPicking", "ImpresoEtiquetaExpedicion"},
     "Por Defecto",
     "Por Defecto"},
    {{"LineasAlternativas", "LineasAlternativasFactura"}, "Por Defecto", "Por Defecto"},
    {{"EMailEnvioOferta", "EMailEnvioPedido", "EMailEnvioAlbaran", "EMailEnvioFactura"}, ""},
    {{"FormatoEMailOferta", "FormatoEMailPedido", "FormatoEMailAlbaran", "FormatoEMailFactura"}, ""},
    {{"TipoEmisionOferta", "TipoEmisionPedido", "TipoEmisionAlbaran"}, "Papel", "Papel,E-Mail,Papel+E-Mail"},
    {{"TipoEmisionFactura"},
     "Papel",
     "Papel,E-Mail,E-Mail GNE,XML GNE,E-Mail Factura-e,NexMart,Papel+E-Mail,Papel+E-Mail GNE,Papel+XML GNE,"
     "Papel+E-Mail Factura-e,Papel+NexMart"},
    {{"CestaWebAgenteCopiaACliente", "CestaWebClienteCopiaAAgente"}, "NO", "SI,NO"},
    {{"FormatoGNEOferta"}, "", "UBL"},
    {{"FormatoGNEPedido", "FormatoGNEAlbaran", "FormatoGNEFactura"}, "", "UBL,XMLTLR"},
    {{"TipoServicioTransporte", "ServicioEspecialTransporte", "FormatoImpresoAduana", "CodigoAduana"}, ""},
    {{"FacturaEIssuerContractReference", "FacturaEIssuerTransactionReference", "FacturaEReceiverContractReference",
      "FacturaEReceiverTransactionReference", "FacturaEFileReference"},
     "",
     "S/Pedido,N/Pedido"},
    {{"TipoFuncionContable"}, "", "Arrendamiento"},
    {{"SituacionInmueble"}, "", "1,2,3,4"},
    {{"ReferenciaCatastral"}, ""},
};

// The customer's EDI connection; its FTP key is a secret.
const QList<TClaveINI> ClavesEDI{
    {{"DireccionFTP", "CodigoUsuarioFTP", "ClaveAccesoFTP", "CarpetaSubidaFTP", "CarpetaSubidaFTPRespuestaPedidos",
      "CarpetaSubidaFTPAlbaranes", "CarpetaSubidaFTPFacturas", "CarpetaBajadaFTP", "NumeroBuzonPVA", "BuzonGNE",
      "BuzonEDICOM"},
     ""},
    {{"PlataformaEDI"}, "", "EDICOM,EDIVERSA,NEXMART"},
    {{"ReferenciaAlbaranEDI", "NombreArchivoAlbaranEDI", "ReferenciaFacturaEDI", "NombreArchivoFacturaEDI",
      "CodigoConfigEDIPedidosAbiertos", "CodigoConfigEDIPedidosCerrados", "CodigoConfigEDIRespuestaPedidos",
      "CodigoConfigEDIExpediciones", "CodigoConfigEDIFacturas"},
     ""},
};

// The editor's defaults and option lines of a memo's keys.
TEdicionRegistroINI EdicionClaves(const QList<TClaveINI> &Claves, const QString &Titulo, const QStringList &Secretos)
{
    // Two parallel texts are built, one Key=Value line per key. The entry for AlbaranesValorados
    // and OfertasValoradas with default SI and options SI,NO gives "AlbaranesValorados=SI" and
    // "OfertasValoradas=SI" among the defaults, and "AlbaranesValorados=SI,NO" with its twin among
    // the options.
    QStringList defectos, opciones;
    for (const TClaveINI &c : Claves)
        for (const QString &clave : c.Claves) {
            // The default line is written even when the default is empty, as in
            // "ReferenciaCatastral=", so the key itself still reaches the editor.
            defectos << clave + u'=' + QString::fromUtf8(c.Defecto);
            if (*c.Opciones)
                opciones << clave + u'=' + QString::fromUtf8(c.Opciones);
        }
    // Secretos carries the names of the keys whose values are secret; the caller passes an empty
    // list for the instructions and the FTP access key for the EDI settings.
    return {.Defectos = defectos.join(QStringLiteral("\r\n")),
            .Titulo = Titulo,
            .Opciones = opciones.join(QStringLiteral("\r\n")),
            .Parametros = {},
            .Secretos = Secretos};
}

} // namespace

// The page and column names given here are looked up again by Pagina and ControlCampo all through
// the window, so a rename must be made in both places. PagDirecciones, PagRecibos and PagCentros
// are declared without columns because CrearDetalles puts their grids there, and Panel3 is the bar
// that receives the button made in CrearControles.
TDeclaracionMaestro DeclaracionClientes()
{
    return TMaestro("fFACTCLIE", "CLIENTE", "Maestro de Clientes")
        .Tamano(900, 600)
        .BarraAcciones("Panel3")
        .PreguntaEliminacion("¿Está seguro de querer eliminar el registro y todas sus líneas?")
        .GruposAnalisis("Cliente")
        .Contactos()
        .UsuarioWeb("CL")
        .CorreoElectronico()
        .Columna("Codigo", "Código")
        .Columna("Nombre", "Nombre")
        .Pagina("PaginaGeneral", "General")
        .Columna("RazonSocial", "Razón Social")
        .Columna("Direccion", "Dirección")
        .Columna("CodigoPostal", "Código Postal")
        .Columna("Poblacion", "Población")
        .Columna("Provincia", "Provincia")
        .Columna("CodigoPais", "País")
        .Columna("Pais", "Nombre País")
        .Columna("CIF", "CIF")
        .Columna("Telefono", "Teléfono")
        .Columna("FAX", "FAX")
        .Columna("PersonaContacto", "Persona Contacto")
        .Columna("Origen", "Origen",
                 {.Valores = ListaValores({"Nacional", "Intracomunitario", "Intracomunitario SP", "Extracomunitario",
                                           "Extracomunitario SP", "Inversion SP", "Plaza-Exenta", "REGE",
                                           "Intracomunitario O"}),
                  .SoloValores = true})
        .Columna("Idioma", "Idioma", {.Valores = {QString()}})
        .Columna("DirecCorreoElectronico", "Correo Electrónico")
        .Columna("DirecPaginaWeb", "Página Web")
        .Columna("CuentaContable", "Cuenta Contable")
        .Pagina("PaginaComercial", "Comercial")
        .Columna("DescripcionMoneda", "Moneda",
                 {.Lookup = {.Tabla = "MONEDA", .Resultado = "Descripcion", .Campo = "CodigoMoneda"}})
        .Columna("DescripcionAgrupacion", "Tipo Agrupación",
                 {.Lookup = {.Tabla = "AGRPCION", .Resultado = "Descripcion", .Campo = "CodigoAgrupacion"}})
        .Columna("DtoLinea1", "Dto.Línea 1", {.Formato = Porcentaje})
        .Columna("DtoLinea2", "Dto.Línea 2", {.Formato = Porcentaje})
        .Columna("DtoLinea3", "Dto.Línea 3", {.Formato = Porcentaje})
        .Columna("DtoPPago", "Dto.Pronto Pago", {.Formato = Porcentaje})
        .Columna("DtoComercial", "Dto.Comercial", {.Formato = Porcentaje})
        .Columna("RgoFinanciacion", "Rgo.Financiación", {.Formato = Porcentaje})
        .Columna("CodigoProveedor", "Código Proveedor")
        .Columna("Tarifa", "Tarifa")
        .Columna("ModalidadIVA", "Modalidad IVA",
                 {.Valores = ListaValores({"Normal", "Normal+Rgo", "Sin IVA", "Alternativo", "Alternativo+Rgo"}),
                  .SoloValores = true})
        .Columna("CodigoAgente", "Agente")
        .Columna("CopiasAlbaran", "Copias Albarán")
        .Columna("CopiasFactura", "Copias Factura")
        .Columna("CopiasOferta", "Copias Oferta")
        .Columna("CopiasPedido", "Copias Pedido")
        .Columna("FrecuenciaVisita", "Frecuencia Visita")
        .Columna("DiasVisita", "Días Visita",
                 {.Valores = ListaValores({"L,M,X,J,V", "L", "M", "X", "J", "V", "S", "D"})})
        .Columna("FechaProximaVisita", "F.Próxima Visita")
        .Columna("PorcentajeRetencionIRPF", "% Retención IRPF", {.Formato = Porcentaje})
        .Columna("CodigoResponsableCuenta", "Responsable de Cuenta")
        .Pagina("PaginaDomiciliacion", "Domiciliación")
        .Columna("CodigoEntidad", "Entidad")
        .Columna("CodigoSucursal", "Sucursal")
        .Columna("DigitosControl", "D.C.")
        .Columna("NumeroCuenta", "Número Cuenta")
        .Columna("CodigoIBAN", "Cód.IBAN")
        .Columna("CodigoSWIFT", "Cód.BIC (SWIFT)")
        .Columna("DescripcionFPago", "Forma Pago",
                 {.Lookup = {.Tabla = "FPAGO", .Resultado = "Descripcion", .Campo = "CodigoFPago"}})
        .Columna("DiaPago1", "Día Pago 1")
        .Columna("DiaPago2", "Día Pago 2")
        .Columna("DiaPago3", "Día Pago 3")
        .Columna("MesVacaciones", "Mes Vacaciones")
        .Columna("CodigoBancoCobro", "Banco Cobro")
        .Pagina("PagDirecciones", "Direcciones")
        .Pagina("PagExpedicion", "Expedición")
        .Columna("CodigoTransporte", "Transporte")
        .Columna("Reexpedidor", "Reexpedidor")
        .Columna("CodigoReexpedidor", "Tipo de Reexpedidor")
        .Columna("TipoPortes", "Tipo Portes",
                 {.Valores = ListaValores({"Debidos", "Pagados", "En Factura"}), .SoloValores = true})
        .Columna("PortesPagadosDesde", "Portes Pagados Desde", {.Formato = "#,##0.00"})
        .Columna("ImportePortesPorDefecto", "Importe de Portes por Defecto", {.Formato = "#,##0.00"})
        .Columna(
            "Incoterms", "Incoterms",
            {.Valores = ListaValores({"", "EXW (Ex works)", "FCA (Free carrier)", "FAS (Free alongside ship) Puerto",
                                      "FOB (Free on board) Puerto", "CFR (Cost and freight) Puerto",
                                      "CIF (Cost, insurance and freight) Puerto", "CPT (Carriage paid to)",
                                      "CIP (Carriage and Insurance paid to)", "DDP (Delivered duty paid) Puerto",
                                      "DAP (Delivery at Place)", "DAT (Delivered At Terminal)"}),
             .SoloValores = true})
        .Columna("NombreAlmacenConsignacion", "Almacén Consignación",
                 {.Lookup = {.Tabla = "NALMACEN", .Resultado = "Nombre", .Campo = "CodigoAlmacenConsignacion"}})
        .Columna("DiasTransito", "Días Tránsito")
        .Columna("TipoEtiquetaContenedor", "Tipo Etiqueta Contenedor")
        .Columna("TipoEtiquetaEnvase", "Tipo Etiqueta Envase")
        .Columna("TipoEtiquetaArticulo", "Tipo Etiqueta Artículo")
        .Pagina("PagIntrastat", "Intrastat")
        .Columna("CodigoEstadoIS", "Código Estado")
        .Columna("CondicionesEntregaIS", "Condiciones Entrega")
        .Columna("NaturalezaTransaccionIS", "Naturaleza Transacción")
        .Columna("ModalidadTransporteIS", "Modalidad Transporte")
        .Columna("PuertoAeropuertoIS", "Puerto/Aeropuerto")
        .Columna("RegimenEstadisticoIS", "Regimen Estadístico")
        .Pagina("PagAvisos", "Avisos")
        .Columna("TextoAviso", "Avisos", {.Alto = 360})
        .Pagina("PagInstrucciones", "Instrucciones")
        .Columna("Instrucciones", "Instrucciones", {.Alto = 360})
        .Pagina("PagRecibos", "Recibos")
        .Pagina("PagOdette", "EDI")
        .Columna("CadenaConexionEDI", "Cadena Conexión EDI", {.Alto = 150})
        .Columna("OpcMuellePuerta", "Muelle/Puerta",
                 {.Valores = ListaValores({"", "Codigo Barras", "Caracteres Legibles", "Cod.Barras Lateral"})})
        .Columna("OpcNumeroDocumento", "Nº Documento",
                 {.Valores = ListaValores({"", "Numero AVIEXP", "Numero Pedido", "Numero DELINS"})})
        .Columna("OpcPeso", "Ud.Peso", {.Valores = ListaValores({"", "Kg", "Lb"})})
        .Columna("OpcReferencia", "Referencia", {.Valores = ListaValores({"", "Con Simbolo VSP", "Normal"})})
        .Columna("OpcReferenciaProveedor", "Ref. Proveedor",
                 {.Valores = ListaValores({"", "Codigo Barras", "Caracteres Legibles"})})
        .Columna("OpcFecha", "Fecha",
                 {.Valores = ListaValores({"", "Fecha Envio", "Fecha Produccion", "F.Ult.Uso Producto"})})
        .Columna("OpcNumeroSerie", "Nº de Serie",
                 {.Valores = ListaValores(
                      {"", "Etiq.Identificacion", "Etiq.Maestra Multiple", "Etiq.Maestra Carga Mixta", "No Definida"})})
        .Columna("OpcNumeroLote", "Nº de Lote",
                 {.Valores = ListaValores(
                      {"", "Con Simbolo VSP", "Con Simbolo AQP", "Con Simbolos VSP y AQP", "Sin Simbolo"})})
        .Columna("IdtReferenciaProveedor", "Idt. Ref. Prov.",
                 {.Valores = ListaValores({"", "30S", "15K", "5K", "2W", "B", "2l", "20S"})})
        .Pagina("PagIndicadores", "Indicadores")
        .Columna("LimiteRiesgo", "Límite de Riesgo", {.Formato = "#,##0.00"})
        .Pagina("PagCentros", "Centros Administrativos")
        .Pagina("PagOtrosDatos", "Otros Datos")
        .Columna("OtrosDatos", "Otros Datos", {.Alto = 360});
}

TfFACTCLIE::TfFACTCLIE(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    // The controls and detail tables must exist before the events below are tied:
    // DataSource1DataChangeCliente touches the identification list, the freight amount and the
    // four detail tables without testing that they were created.
    CrearControles();
    CrearDetalles();
    CrearIndicadores();
    CrearAccesoConsultas();
    // The customers are read again after a copy or removal: the details are ranged on the customer anew.
    MenuGA = CrearMenuGA(*this, Table1, DBGridGA, QStringLiteral("Clientes"),
                         [this] { DataSource1DataChangeCliente(DataSource1, nullptr); });
    // This handler stands in for the plain creation step and calls FormCreate itself, once the
    // list of languages has been filled.
    SetOnCreate([this](TComponent *Sender) { FormCreateCliente(Sender); });
    CrearCamposCalculados();
    Table1->SetOnNewRecord([this](TDataSet *DataSet) { Table1NewRecordCliente(DataSet); });
    // Every new customer starts on the first page (before it exists: leaving
    // a page while inserting saves).
    Table1->SetBeforeInsert(
        [this](TDataSet *) { PageControl1->SetActivePage(Pagina(QStringLiteral("PaginaGeneral"))); });
    // The snapshot is taken before the edit begins, while the record still holds its stored
    // values. ValidarCuentaContable compares against it to decide whether the account or the bank
    // details were changed.
    Table1->SetBeforeEdit([this](TDataSet *) {
        if (ModuloDatos)
            DatosAnteriores = ModuloDatos->GuardaValoresAnterioresRegistro(Table1);
    });
    // The account row waits for the customer's: both are stored, or neither.
    Table1->SetBeforePost([this](TDataSet *DataSet) {
        // Whatever an earlier failed attempt left is dropped first. This must come before the
        // checks, because it also empties cuentaPendiente_, which the checks may fill for
        // GrabarCuentaPendiente to write.
        FinalizarCuentaPendiente(false);
        try {
            Table1BeforePost(DataSet);
            GrabarCuentaPendiente();
        } catch (...) {
            // Reached when a check aborts or the account's INSERT fails. The account is undone and
            // the exception goes on, so that the customer's post stops as well.
            FinalizarCuentaPendiente(false);
            throw;
        }
    });
    // Covers the other way to fail: the checks passed and the account was written, but the
    // customer's own row was then rejected.
    Table1->SetOnPostError([this](TDataSet *, EDatabaseError &, TDataAction &) { FinalizarCuentaPendiente(false); });
    Table1->SetAfterPost([this](TDataSet *DataSet) {
        // The customer is now stored, so the detail rows saved under it are no longer provisional;
        // if they stayed on the list, a later cancel could delete them.
        filasInsertadas_.clear();
        // The account is settled before the shared work after a post, so an exception in that work
        // finds it already committed.
        FinalizarCuentaPendiente(true);
        Table1AfterPost(DataSet);
    });
    // The pending account is undone first, then the details stored under the unsaved customer;
    // both happen while the table is still in its insert state, which Table1BeforeCancelCliente
    // tests.
    Table1->SetBeforeCancel([this](TDataSet *) {
        FinalizarCuentaPendiente(false);
        Table1BeforeCancelCliente();
    });
    // Changing the number of a new customer drops the account proposed for the old one.
    QObject::connect(EditCodigo, &QLineEdit::textEdited, EditCodigo, [this] {
        // textEdited is emitted for the user's typing and not when the program sets the text, so
        // loading a record or proposing a number does not clear the account. Outside an insert the
        // account is kept.
        if (Table1->State() == TDataSetState::dsInsert)
            Table1->FieldByName(QStringLiteral("CuentaContable"))->Clear();
    });
    DataSource1->SetOnDataChange(
        [this](TDataSource *Sender, TField *Field) { DataSource1DataChangeCliente(Sender, Field); });

    PageControl1->SetOnChange([this](TComponent *Sender) { PageControl1Change(Sender); });
}

TfFACTCLIE::~TfFACTCLIE()
{
    // Both handlers reach into controls and tables that are destroyed along with the window, so
    // they are untied before that starts. An account still waiting is then undone.
    DataSource1->SetOnDataChange(nullptr);
    PageControl1->SetOnChange(nullptr);
    FinalizarCuentaPendiente(false);
}

void TfFACTCLIE::CrearControles()
{
    pbDocumentacionElectronica = Add<TSpeedButton>(
        Panel3, QStringLiteral("pbDocumentacionElectronica"), TBounds{4, 4, 25, 25}, [this](TSpeedButton &s) {
            s.SetHint(QStringLiteral("Acceso a la Documentación Electrónica"));
            s.SetGlyph(Glifo(QStyle::SP_FileDialogDetailedView));
            s.SetOnClick([this](TComponent *Sender) { DocumentacionElectronica1Click(Sender); });
        });
    // The kind of identification: a list of its own, its number stored, on a
    // row of its own above the analysis groups.
    TTabSheet *general = Pagina(QStringLiteral("PaginaGeneral"));
    // y is the first free height under the declared fields. The list takes y to y + 23, and the
    // analysis groups' grid is later moved to y + 33, which leaves 10 pixels between them.
    const int y = FinPagina(QStringLiteral("PaginaGeneral"));
    Etiqueta(general, QStringLiteral("ClaveIdPaisResidencia"), TBounds{8, y + 3, 220, 17},
             QStringLiteral("Id. en el País de Residencia"));
    EditClaveIdPaisResidencia = Add<TComboBox>(general, QStringLiteral("EditClaveIdPaisResidencia"),
                                               TBounds{230, y, 300, 23}, [](TComboBox &c) {
                                                   c.SetItems(ClavesIdPaisResidencia);
                                                   c.SetStyle(TComboBoxStyle::csDropDownList);
                                               });
    // activated is emitted when the user picks an entry and not when the index is set by code.
    // MostrarClaveIdPaisResidencia can therefore show each record's value without putting the
    // table into edit.
    QObject::connect(EditClaveIdPaisResidencia, &QComboBox::activated, EditClaveIdPaisResidencia,
                     [this] { EditClaveIdPaisResidenciaSelect(EditClaveIdPaisResidencia); });

    // The button takes the end of the IBAN's edit.
    // The contacts are read on the page "Comercial"; the groups follow the identification.
    TTabSheet *comercial = Pagina(QStringLiteral("PaginaComercial"));
    DBGridContacto->setParent(comercial);
    // The grid goes 4 pixels under the page's last field. With the declared width of 900 it is 870
    // wide, from 8 to 878.
    DBGridContacto->SetBounds(8, FinPagina(QStringLiteral("PaginaComercial")) + 4, Declaracion().Ancho - 30, 110);
    DBGridContacto->show();
    DBGridGA->SetTop(y + 33);
    TControl *iban = ControlCampo(QStringLiteral("CodigoIBAN"));
    // The 64 pixels taken from the edit are the 60 of the button plus a gap of 4, so the button
    // ends exactly where the edit used to end.
    iban->SetWidth(iban->Width() - 64);
    pbCalcular_IBAN = Add<TSpeedButton>(
        Pagina(QStringLiteral("PaginaDomiciliacion")), QStringLiteral("pbCalcular_IBAN"),
        TBounds{iban->Left() + iban->Width() + 4, iban->Top(), 60, iban->Height()}, [this](TSpeedButton &s) {
            s.SetCaption(QStringLiteral("IBAN"));
            s.SetHint(QStringLiteral("Calcula el IBAN a partir del CCC de 20 dígitos"));
            s.SetOnClick([this](TComponent *Sender) { pbCalcular_IBANClick(Sender); });
        });

    TControl *web = ControlCampo(QStringLiteral("DirecPaginaWeb"));
    // The same arrangement with a square button: its side is the edit's height, and the 2 pixels
    // are the gap between them.
    web->SetWidth(web->Width() - web->Height() - 2);
    // The button is given the edit's own parent, because the bounds are copied from the edit and
    // make sense in that parent's coordinates only.
    pbIrA_AbrirPaginaWeb = Add<TSpeedButton>(
        web->Widget()->parentWidget(), QStringLiteral("pbIrA_AbrirPaginaWeb"),
        TBounds{web->Left() + web->Width() + 2, web->Top(), web->Height(), web->Height()}, [this](TSpeedButton &s) {
            s.SetHint(QStringLiteral("Abrir la Página Web"));
            s.SetGlyph(Glifo(QStyle::SP_DirLinkIcon));
            s.SetOnClick([this](TComponent *Sender) { pbIrA_AbrirPaginaWebClick(Sender); });
        });

    // The warnings memo offers the headings the document programs look for.
    PopupMenuAvisos = Add<TPopupMenu>(QStringLiteral("PopupMenuAvisos"));
    const std::pair<const char *, const char *> avisos[] = {
        {"InsertarAvisodePedido1", "Insertar Aviso de &Pedido"},
        {"InsertarAvisodeAlbaran1", "Insertar Aviso de &Albarán"},
        {"InsertarAvisodeOferta1", "Insertar Aviso de &Oferta"},
        {"InsertarAvisodeSAT1", "Insertar Aviso de &SAT"},
        {"InsertarAvisodeLanzamiento1", "Insertar Aviso de &Lanzamiento de Ordenes"},
    };
    // Each item's name is the key under which InsertarAvisoClick finds its heading. An item added
    // here needs an entry in that table too, or its click does nothing.
    for (const auto &[nombre, titulo] : avisos)
        AgregarItemMenu(*this, *PopupMenuAvisos, QString::fromUtf8(nombre), QString::fromUtf8(titulo),
                        [this](TComponent *Sender) { InsertarAvisoClick(Sender); });
    QWidget *memoAvisos = ControlCampo(QStringLiteral("TextoAviso"))->Widget();
    // This policy makes the widget emit a signal in place of opening its own context menu, which
    // leaves room for the menu of headings.
    memoAvisos->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(memoAvisos, &QWidget::customContextMenuRequested, memoAvisos, [this, memoAvisos](const QPoint &p) {
        // The signal gives the point relative to the memo, while the menu is opened at screen
        // coordinates.
        const QPoint punto = memoAvisos->mapToGlobal(p);
        PopupMenuAvisos->Popup(punto.x(), punto.y());
    });

    // textActivated, like activated, answers to the user's choice. Moving between records goes
    // through AplicarTipoPortes instead, which leaves the stored amount untouched.
    if (auto *portes = dynamic_cast<QComboBox *>(ControlCampo(QStringLiteral("TipoPortes"))))
        QObject::connect(portes, &QComboBox::textActivated, portes,
                         [this](const QString &) { EditTipoPortesChange(nullptr); });
}

void TfFACTCLIE::CrearCamposCalculados()
{
    // These fields are calculated, so they are no columns of CLIENTE; Table1CalcFields fills them
    // as records are read. The two risk fields stay empty outside a listing that asks for them.
    new TField(this, Table1, QStringLiteral("FechaUltimaVisita"), TFieldType::ftDateTime, 0, TFieldKind::fkCalculated);
    for (const char *riesgo : {"RiesgoCurso", "RiesgoDiferencia"})
        new TField(this, Table1, QString::fromUtf8(riesgo), TFieldType::ftBCD, 0, TFieldKind::fkCalculated);
    new TField(this, Table1, QStringLiteral("GrupoAnalisis1"), TFieldType::ftString, 10, TFieldKind::fkCalculated);
    Table1->SetOnCalcFields([this](TDataSet *DataSet) { Table1CalcFields(DataSet); });
    // The last visit is read beside the next one.
    TControl *proxima = ControlCampo(QStringLiteral("FechaProximaVisita"));
    // The place of one edit is shared by two. A width of 100 gives 100 / 2 - 2 = 48 for each, and
    // 48 + 4 + 48 fills the 100 again. The next visit is moved right by that width plus the gap of
    // 4.
    const int ancho = proxima->Width() / 2 - 2;
    Add<TDBEdit>(proxima->Widget()->parentWidget(), QStringLiteral("EditFechaUltimaVisita"),
                 TBounds{proxima->Left(), proxima->Top(), ancho, proxima->Height()}, [this](TDBEdit &e) {
                     e.SetDataSource(DataSource1);
                     e.SetDataField(QStringLiteral("FechaUltimaVisita"));
                     // The last visit is read-only and takes no focus, because it is worked out
                     // from the visits and cannot be stored from here.
                     e.SetReadOnly(true);
                     e.setFocusPolicy(Qt::NoFocus);
                     e.SetColor(palette().color(QPalette::Button));
                 });
    proxima->SetBounds(proxima->Left() + ancho + 4, proxima->Top(), ancho, proxima->Height());
    if (auto *etiqueta = dynamic_cast<TLabel *>(FindComponent(QStringLiteral("LabelFechaProximaVisita"))))
        etiqueta->SetCaption(QStringLiteral("F.Última/Próx.Visita"));
    // The risk of each customer listed, only while the listing runs.
    Item(QStringLiteral("ListadoProgramable1"))->SetOnClick([this](TComponent *Sender) {
        // The flag makes Table1CalcFields work out the risks. The guard on the next line lowers it
        // even when the listing ends with an exception; left raised, ordinary browsing could start
        // computing them.
        EsListadoProgramable = true;
        const auto fin = OnScopeExit([this] { EsListadoProgramable = false; });
        ListadoProgramable1Click(Sender);
    });
}

void TfFACTCLIE::Table1CalcFields(TDataSet *)
{
    // This runs for each record read, so whatever is added here is paid for once per customer,
    // also in lists and listings. A customer without visits keeps FechaUltimaVisita empty.
    const int codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger();
    if (MDOfertas)
        if (const TDateTime visita = MDOfertas->FechaUltimaVisita(codigo); !visita.IsEmpty())
            Table1->FieldByName(QStringLiteral("FechaUltimaVisita"))->SetAsDateTime(visita.ToQDateTime());
    // A customer may belong to several groups and one is shown, the first in code order: with B2
    // and A1 it is A1. The number is passed as text since ClaveTabla holds the keys as text for
    // whichever table NombreTabla names.
    Table1->FieldByName(QStringLiteral("GrupoAnalisis1"))
        ->SetAsString(bd::Valor(QStringLiteral("SELECT TOP 1 GrupoAnalisis FROM GRANTAB WHERE NombreTabla = ? "
                                               "AND ClaveTabla = ? ORDER BY GrupoAnalisis"),
                                {QStringLiteral("CLIENTE"), QString::number(codigo)}, bd::SiHayTabla())
                          .toString());
    // The risk is computed per customer, so it is skipped unless a listing is running and the
    // listing window with its chosen columns is at hand.
    if (!EsListadoProgramable || !MDFacturacion || !fGENECPRO || !fGENECPRO->LBSeleccionado)
        return;
    // Even while listing, the figures are worked out only when one of the two risk columns was
    // selected. Both fields come from one computation, so asking for either fills both.
    const QStringList columnas = fGENECPRO->LBSeleccionado->Items();
    if (!columnas.contains(u"RiesgoCurso") && !columnas.contains(u"RiesgoDiferencia"))
        return;
    const Decimal riesgo = MDFacturacion->RiesgoEnCurso(codigo);
    Table1->FieldByName(QStringLiteral("RiesgoCurso"))->SetAsBCD(riesgo);
    Table1->FieldByName(QStringLiteral("RiesgoDiferencia"))->SetAsBCD(DiferenciaRiesgoCliente(riesgo));
}

QString TfFACTCLIE::Valor(const char *Campo) const
{
    return Table1->FieldByName(QString::fromUtf8(Campo))->AsString();
}

// Gives 0 when the data module is absent and when the parameter is blank or no number, so callers
// must accept 0 as "not set". FormCreateCliente, for instance, then hides all three discounts.
int TfFACTCLIE::ParametroEntero(const char *Campo) const
{
    return ModuloDatos ? ModuloDatos->CampoParamGenerales(QString::fromUtf8(Campo)).toInt() : 0;
}

void TfFACTCLIE::FormCreateCliente(TComponent *Sender)
{
    if (ModuloDatos) {
        // The language column is declared with a list that holds just a blank; the real values
        // come from this parameter, one per line. Both line endings are accepted and blank lines
        // dropped, so "Español\r\n\r\nInglés" gives two entries.
        const QString idiomas = ModuloDatos->CampoParamGenerales(QStringLiteral("Idiomas"));
        if (auto *idioma = dynamic_cast<TDBComboBox *>(ControlCampo(QStringLiteral("Idioma"))))
            idioma->SetItems(idiomas.split(QRegularExpression(QStringLiteral("\r?\n")), Qt::SkipEmptyParts));
    }
    FormCreate(Sender);
    // Everything below reads the open table or adjusts controls for its records. When the table
    // did not open, the window is left as FormCreate made it.
    if (!Table1->Active())
        return;
    const bool intrastat =
        ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("IntrastatActivado")) == u"SI";
    // The page is hidden and not removed, so its fields can still be found by name when the tab is
    // not shown.
    Pagina(QStringLiteral("PagIntrastat"))->SetTabVisible(intrastat);
    Pagina(QStringLiteral("PagRecibos"))
        ->SetTabVisible(
            bd::Valor(QStringLiteral("SELECT FacturacionPorRecibos FROM PARAFACT"), {}, bd::SiHayTabla()).toString() ==
            u"SI");
    // The account's length is the accounting plan's; no limit without one.
    const int digitos =
        bd::Valor(QStringLiteral("SELECT DigitosCuentas FROM PARACONT"), {}, bd::SiHayTabla()).toString().toInt();
    // The limit is set for a positive length only, because a maximum length of 0 would stop the
    // user from typing an account at all.
    if (auto *cuenta = dynamic_cast<TDBEdit *>(ControlCampo(QStringLiteral("CuentaContable"))); cuenta && digitos > 0)
        cuenta->setMaxLength(digitos);
    // Leaving a checked edit runs its rules; a refusal keeps the focus there.
    const std::pair<const char *, void (TfFACTCLIE::*)(TComponent *)> salidas[] = {
        {"CodigoPais", &TfFACTCLIE::EditCodigoPaisExit},
        {"CodigoEntidad", &TfFACTCLIE::EditCodigoEntidadExit},
        {"CodigoSucursal", &TfFACTCLIE::EditCodigoEntidadExit},
        {"CIF", &TfFACTCLIE::EditCIFExit},
    };
    // The member pointer is copied into each lambda, as the local table it comes from is gone by
    // the time an edit is left. Bank and branch share a handler, which tells them apart by the
    // sender.
    for (const auto &[campo, salida] : salidas)
        if (TControl *control = ControlCampo(QString::fromUtf8(campo)))
            control->SetOnExit([this, salida = salida](TComponent *Sender) { (this->*salida)(Sender); });
    // ValidarCliente picks the rule from the control: MesVacaciones is checked along with
    // DiaPago1, while the two visit edits have no rule and go through only the test of a new
    // customer's number. A refusal takes the user back to the edit just left.
    for (const char *campo :
         {"DiaPago1", "DiaPago2", "DiaPago3", "MesVacaciones", "FrecuenciaVisita", "FechaProximaVisita"})
        if (TControl *control = ControlCampo(QString::fromUtf8(campo)))
            control->SetOnExit([this, control](TComponent *Sender) {
                if (!ValidarCliente(Sender))
                    control->SetFocus();
            });
    for (const char *campo : {"CodigoArticulo", "Cantidad", "Precio", "Dto1", "Dto2", "Dto3"})
        if (TField *f = Recibo->Active() ? Recibo->FindField(QString::fromUtf8(campo)) : nullptr)
            f->SetOnChange([this](TField *Sender) {
                // CamposModificados gathers the names of the line's changed fields, each once.
                // CalculoLineaRecibo reads it to decide what to work out again, and it is emptied
                // when the line is posted or cancelled.
                if (!CamposModificados.contains(Sender->FieldName()))
                    CamposModificados << Sender->FieldName();
            });
    // The receipt lines show as many discounts as the sales lines have.
    const int descuentos = ParametroEntero("NumeroDtosLineaVenta");
    // A discount column stays when the parameter reaches its number. With 2 discounts Dto3 goes,
    // since 2 < 3, while Dto2 and Dto1 remain; with 0 all three go.
    for (const auto &[campo, minimo] : {std::pair{"Dto3", 3}, std::pair{"Dto2", 2}, std::pair{"Dto1", 1}})
        if (descuentos < minimo)
            OcultarColumnaGrid(QString::fromUtf8(campo), DBGridRecibos);
    PageControl1->SetActivePage(Pagina(QStringLiteral("PaginaGeneral")));
    // Called by hand so that the detail ranges, the freight amount and the identification list
    // match the customer shown from the start, after the active page has been set.
    DataSource1DataChangeCliente(DataSource1, nullptr);
}

// ---- a new customer ------------------------------------------------------------------

void TfFACTCLIE::Table1NewRecordCliente(TDataSet *)
{
    if (!ModuloDatos)
        return;
    // The menu item's caption works as the switch between a blank record and a copy, so its text
    // must agree with this comparison. The copy comes before the assignments below, which
    // therefore also replace the copied number, origin, rate and other defaults.
    if (Item(QStringLiteral("Agregar"))->Caption() == u"&Agregar con Duplicación")
        ModuloDatos->AgregarConDuplicacion(Table1, PosicionRegistroDuplicacion);
    const auto poner = [this](const char *Campo, const QVariant &Valor) {
        Table1->FieldByName(QString::fromUtf8(Campo))->SetValue(Valor);
    };
    // The proposal depends on the table's counter and on the two bounds of the range set apart for
    // web customers. ValidarCliente tests the number again for a new record, as the user may type
    // another one.
    poner("Codigo",
          NumeroNuevoCliente(ModuloDatos->ContadorLinea(Table1, 1, -1, -1), ParametroEntero("RangoClientesWebDesde"),
                             ParametroEntero("RangoClientesWebHasta")));
    poner("Origen", QStringLiteral("Nacional"));
    poner("TipoPortes", ModuloDatos->CampoParamGenerales(QStringLiteral("TipoPortesVenta")));
    poner("Tarifa", 1);
    poner("ModalidadIVA", QStringLiteral("Normal"));
    for (const char *copias : {"CopiasOferta", "CopiasPedido", "CopiasAlbaran", "CopiasFactura"})
        poner(copias, 1);
    const QString agrupacion =
        bd::Valor(QStringLiteral("SELECT TOP 1 Codigo FROM AGRPCION"), {}, bd::SiHayTabla()).toString();
    // With no grouping defined the field is left null, not an empty code that would match no row.
    poner("CodigoAgrupacion", agrupacion.isEmpty() ? QVariant() : QVariant(agrupacion));
    const QString moneda = ModuloDatos->CampoParamGenerales(QStringLiteral("CodigoMonedaBase"));
    // The same care with the currency: a blank parameter would convert to 0, so null is stored in
    // its place.
    poner("CodigoMoneda", moneda.isEmpty() ? QVariant() : QVariant(moneda.toInt()));
    // A copied account belongs to the customer it came from.
    poner("CuentaContable", QVariant());
}

// ---- checks ----------------------------------------------------------------------------

void TfFACTCLIE::ComprobarRegistro()
{
    // A null control asks for the check of the whole record, including the account. Abort throws,
    // so a refused record does not go on to be stored, and its settings are not ciphered either.
    if (!ValidarCliente(nullptr))
        Abort();
    // The FTP access key of the EDI settings is never stored in the clear.
    TField *edi = Table1->FieldByName(QStringLiteral("CadenaConexionEDI"));
    QString cadena = edi->AsString();
    if (CifrarSecretosMemo(cadena, {QStringLiteral("ClaveAccesoFTP")}))
        edi->SetAsString(cadena);
}

// A null Control checks the whole record, and a given one just the rule that belongs to it. True
// means that nothing stands in the way, which includes the cases where there is nothing to check;
// false means the user was warned of a failure.
bool TfFACTCLIE::ValidarCliente(TComponent *Control)
{
    // Nothing is checked while the user is cancelling, or when the table is in a state other than
    // edit, insert or key search. Without this, merely passing through the edits of a stored
    // customer would raise warnings.
    const TDataSetState estado = Table1->State();
    if (SaliendoPorCancelar() || !ModuloDatos ||
        (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert && estado != TDataSetState::dsSetKey))
        return true;
    bool valido = true;
    // The reserved range is refused for new records only, so a customer that already has such a
    // number can still be edited. The test comes before the choice of rule, so it applies
    // whichever control is being left.
    if (estado == TDataSetState::dsInsert &&
        NumeroReservadoWeb(Table1->FieldByName(QStringLiteral("Codigo"))->AsLargeInt(),
                           ParametroEntero("RangoClientesWebDesde"), ParametroEntero("RangoClientesWebHasta"))) {
        MensajeAviso(AvisoNumeroReservadoWeb);
        EditCodigo->SetFocus();
        valido = false;
    }
    if (Control == EditCodigo)
        return valido;

    TDatosCliente datos;
    datos.CodigoPais = Valor("CodigoPais");
    // An invalid result means the country was not found. A country found without an ISO code still
    // counts as existing, with an empty code, as value(0) gives an empty text for a missing entry.
    if (!datos.CodigoPais.isEmpty()) {
        const QVariant iso = ModuloDatos->MirarRegistroSinTabla(QStringLiteral("PAIS"), datos.CodigoPais,
                                                                QStringLiteral("CodigoPaisISO"));
        datos.PaisExiste = iso.isValid();
        datos.CodigoPaisISO = iso.toStringList().value(0);
    }
    datos.CIF = Valor("CIF");
    datos.ClaveIdPaisResidencia = Valor("ClaveIdPaisResidencia");
    datos.Origen = Valor("Origen");
    datos.DiaPago1 = Table1->FieldByName(QStringLiteral("DiaPago1"))->AsInteger();
    datos.DiaPago2 = Table1->FieldByName(QStringLiteral("DiaPago2"))->AsInteger();
    datos.DiaPago3 = Table1->FieldByName(QStringLiteral("DiaPago3"))->AsInteger();
    // Bank, branch, check digits and account number run together in this order to form the CCC, 20
    // digits when all four are complete. A part left blank makes the text shorter.
    datos.CCC = Valor("CodigoEntidad") + Valor("CodigoSucursal") + Valor("DigitosControl") + Valor("NumeroCuenta");

    TControlCliente control = TControlCliente::Ninguno;
    if (Control) {
        // Ties each edit to the rule run on leaving it. An edit with a rule of its own must be
        // listed here, because a control that is not found returns before ComprobarCliente is
        // called.
        const std::pair<const char *, TControlCliente> controles[] = {
            {"CodigoPais", TControlCliente::CodigoPais},  {"DiaPago1", TControlCliente::DiaPago1},
            {"MesVacaciones", TControlCliente::DiaPago1}, {"DiaPago2", TControlCliente::DiaPago2},
            {"DiaPago3", TControlCliente::DiaPago3},      {"NumeroCuenta", TControlCliente::NumeroCuenta},
        };
        const auto encontrado = std::find_if(std::begin(controles), std::end(controles), [&](const auto &c) {
            return ControlCampo(QString::fromUtf8(c.first)) == Control;
        });
        // The visit's edits have no rule of their own.
        if (encontrado == std::end(controles))
            return valido;
        control = encontrado->second;
    }
    // Notices of both kinds are shown, but only those marked as failures refuse the record. Each
    // failure moves the focus in turn, so after several of them the user is left at the last one
    // that names a control.
    for (const TAvisoCliente &aviso : ComprobarCliente(datos, control)) {
        MensajeAviso(aviso.Texto);
        if (!aviso.Falla)
            continue;
        valido = false;
        // The identification list is built by hand in CrearControles and is no declared column, so
        // it gets the focus through its own pointer.
        if (aviso.Control == u"ClaveIdPaisResidencia")
            EditClaveIdPaisResidencia->SetFocus();
        else if (TControl *foco = aviso.Control.isEmpty() ? nullptr : ControlCampo(aviso.Control))
            foco->SetFocus();
    }
    // The account is offered only for a record that passed everything else.
    if (control == TControlCliente::Ninguno && valido)
        valido = ValidarCuentaContable();
    return valido;
}

// Fills the account from the customer's number and the length used by the accounting plan. The
// field may stay blank, when there are no parameters or the proposal is empty, and
// ValidarCuentaContable then accepts the customer without an account.
void TfFACTCLIE::ProponerCuentaContable()
{
    const QVariant digitos = ModuloDatos->MirarRegistroSinTabla(QStringLiteral("PARACONT"), QStringLiteral("1"),
                                                                QStringLiteral("DigitosCuentas"));
    if (!digitos.isValid()) {
        MensajeInformacion(
            QStringLiteral("Debe introducir los parámetros de contabilidad para crear la cuenta automáticamente"));
        return;
    }
    const QString cuenta =
        CuentaContablePropuesta(EditCodigo->text().trimmed(), digitos.toStringList().value(0).toInt());
    if (!cuenta.isEmpty())
        Table1->FieldByName(QStringLiteral("CuentaContable"))->SetAsString(cuenta);
}

// Decides what a change means for the ledger. A changed account may lead to a new CUENTA row;
// changed bank details are copied to a row that exists. When both changed, the account takes
// precedence. The one case that refuses the customer is an account of the wrong length; the other
// exits return true, even when no account is created.
bool TfFACTCLIE::ValidarCuentaContable()
{
    QString cambio;
    if (ModuloDatos->HaCambiadoValorCampo(Table1, QStringLiteral("CuentaContable"), DatosAnteriores))
        cambio = QStringLiteral("General");
    else if (ModuloDatos->HaCambiadoValorCampo(Table1, CamposBancarios, DatosAnteriores))
        cambio = QStringLiteral("Domiciliacion");
    else
        return true;
    TField *campoCuenta = Table1->FieldByName(QStringLiteral("CuentaContable"));
    if (campoCuenta->AsString().isEmpty())
        ProponerCuentaContable();
    const QString cuenta = campoCuenta->AsString();
    if (cuenta.isEmpty())
        return true;
    const QString existe = QStringLiteral("SELECT Codigo FROM %1.dbo.CUENTA WHERE Codigo = ?");

    if (cambio == u"Domiciliacion") {
        // For bank details the account is looked for in the current company's database. When it is
        // not there, there is nothing to bring up to date.
        const QString base = DatabaseNameEmpresa(SesionAplicacion.CodigoEmpresa);
        if (bd::Valor(existe.arg(base), {cuenta}, bd::SiHayTabla()).toString().isEmpty())
            return true;
        // The values follow the column names one by one: the six bank fields in the order of
        // CamposBancarios and then SI for Actualizable, seven names for seven values. Since both
        // texts are joined with semicolons, the order must not differ between them.
        QStringList valores;
        for (const QString &campo : CamposBancarios.split(u';'))
            valores << Table1->FieldByName(campo)->AsString();
        valores << QStringLiteral("SI");
        // The update is made here, during the checks. It does not pass through cuentaPendiente_,
        // which is kept for accounts that are to be inserted.
        ModuloDatos->MantenerRegistroSinTabla(QStringLiteral("CUENTA"), cuenta,
                                              CamposBancarios + QStringLiteral(";Actualizable"), valores.join(u';'),
                                              QStringLiteral("Editar"), u'?' + base);
        return true;
    }

    int empresa = SesionAplicacion.CodigoEmpresa;
    const QString &vinculacion = ParametrosAplicacion.VinculacionModular;
    // Under these two settings the account may belong to another company, so the user is asked
    // which one, with the current company proposed. Under any other value the current company is
    // used without asking.
    if (vinculacion == u"VC-VF" || vinculacion == u"VC-F") {
        QString texto = QString::number(empresa);
        MensajePedirTexto(QStringLiteral("Introduzca el Código de Empresa a la que pertenece la Cuenta Contable: "),
                          texto);
        const std::optional<int> tecleada = EmpresaCuentaTecleada(texto);
        // A text that gives no company number, or a number missing from EMPRESA, ends the matter:
        // the customer is accepted and no account is created. EMPRESA is read through the general
        // connection, not the company's.
        if (!tecleada || bd::Valor(QStringLiteral("SELECT Codigo FROM EMPRESA WHERE Codigo = ?"), {*tecleada},
                                   bd::SiHayTabla(ConexionDatabaseGeneral))
                             .toString()
                             .isEmpty())
            return true;
        empresa = *tecleada;
    }
    const QString base = DatabaseNameEmpresa(empresa);
    // A company without accounting parameters has no plan to check the account against.
    const QString digitos =
        bd::Valor(QStringLiteral("SELECT DigitosCuentas FROM %1.dbo.PARACONT").arg(base), {}, bd::SiHayTabla())
            .toString();
    if (digitos.isEmpty()) {
        MensajeInformacion(
            QStringLiteral("Debe introducir los parámetros de contabilidad para crear la cuenta automáticamente"));
        return true;
    }
    // The account must be exactly as long as the plan says. With 9 digits, "430000125" passes and
    // "43000125", which has 8, is refused.
    if (cuenta.size() != digitos.toInt()) {
        MensajeAviso(QStringLiteral("¡El número de dígitos de la cuenta contable debe ser ") + digitos + u'!');
        return false;
    }
    // An account that is already there is accepted as it stands. The user is told, the customer
    // keeps it, and no row is prepared.
    if (!bd::Valor(existe.arg(base), {cuenta}, bd::SiHayTabla()).toString().isEmpty()) {
        MensajeAviso(QStringLiteral("La cuenta ") + cuenta + QStringLiteral(" ya existe."));
        return true;
    }
    // The account is asked for here and written with the customer (GrabarCuentaPendiente).
    const QStringList campos = QStringLiteral("Titulo;Tipo;RazonSocial;Direccion;CodigoPostal;Poblacion;Provincia;"
                                              "CodigoPais;Pais;Telefono;CIF;Actualizable")
                                   .split(u';');
    // This list must run parallel to campos, since the loop below pairs them by index. The
    // customer's name goes to Titulo, Debe to Tipo, nine fields are copied under their own names,
    // and SI goes to Actualizable: twelve values for twelve names.
    QStringList defectos{Valor("Nombre"), QStringLiteral("Debe")};
    for (const char *c : {"RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "CodigoPais", "Pais",
                          "Telefono", "CIF"})
        defectos << Valor(c);
    defectos << QStringLiteral("SI");
    TPeticionVisorCampos peticion;
    peticion.Modo = QStringLiteral("VisorAgregarDatos");
    peticion.Caption = QStringLiteral("Crear Registro en la Tabla CUENTA");
    // The code goes in as the first row and FilasFijas counts it as the fixed one, which keeps the
    // account that was just checked apart from the rows offered with defaults.
    peticion.Filas.append({QStringLiteral("Codigo"), cuenta});
    peticion.FilasFijas = 1;
    for (int i = 0; i < campos.size(); ++i) {
        peticion.Filas.append({campos[i], defectos[i]});
        peticion.ListaTablasConexion << QString();
    }
    const auto &visor = TModuloDatos::Ganchos().VisorCampos;
    // When the user declines, or no viewer is installed, the account is cleared and the customer
    // goes on without one. Keeping the number would leave the customer pointing at an account that
    // was not created.
    if (!visor || !visor(peticion)) {
        campoCuenta->Clear();
        return true;
    }
    // The rows are read back after the viewer has closed, so they carry the user's changes. Names
    // and values are stored side by side, with Codigo first, and become the columns and parameters
    // of the INSERT.
    TCuentaPendiente pendiente{base, {}, {}};
    for (const TPeticionVisorCampos::TFila &fila : std::as_const(peticion.Filas)) {
        pendiente.Campos << fila.Campo;
        pendiente.Valores << fila.Valor;
    }
    // Nothing is written yet: the checks may run well before the row is stored, and the INSERT
    // waits for GrabarCuentaPendiente, just before the customer's post.
    cuentaPendiente_ = pendiente;
    return true;
}

// In a transaction of the company's connection that the customer's post
// joins; another company's file is attached to it and commits with it.
void TfFACTCLIE::GrabarCuentaPendiente()
{
    // A post that creates no account opens no transaction of its own here.
    if (!cuentaPendiente_)
        return;
    transaccionCuenta_ = std::make_unique<TTransaccion>(ConexionServicio(ConexionDatabase));
    // A post that fails in any way undoes the account by the end of the event
    // that posted; one that succeeds has committed it by then (AfterPost).
    QTimer::singleShot(0, this, [this] { FinalizarCuentaPendiente(false); });
    const TCuentaPendiente &c = *cuentaPendiente_;
    // One mark per field, so the values travel as parameters and their quotes or commas cannot
    // break the sentence. The twelve fields of the viewer plus Codigo give thirteen marks. The
    // column names go into the text itself and come from the fixed list in ValidarCuentaContable.
    QStringList marcas;
    for (int i = 0; i < c.Campos.size(); ++i)
        marcas << QStringLiteral("?");
    try {
        ModuloDatos->Conexion(ConexionDatabase)
            ->Conexion()
            ->Execute(QStringLiteral("INSERT INTO ") + c.BaseDatos + QStringLiteral(".dbo.CUENTA (") +
                          c.Campos.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                          marcas.join(QStringLiteral(", ")) + u')',
                      c.Valores, {.oneStatement = true});
    } catch (const sql::SqlError &error) {
        // The server's own message is shown, since Abort carries none. The exception then reaches
        // the before-post handler, which undoes the transaction and stops the customer's post.
        MensajeAviso(error.text());
        Abort();
    }
}

// Ends the account's transaction, keeping the row when Confirmar is true and undoing it otherwise.
// It is called from several events for the same post, and from the timer afterwards, so it must do
// no harm when nothing is pending.
void TfFACTCLIE::FinalizarCuentaPendiente(bool Confirmar)
{
    // The request is forgotten in either case; a new attempt to post goes through the checks again
    // and prepares a fresh one.
    cuentaPendiente_.reset();
    FinalizarTransaccionPost(transaccionCuenta_, Confirmar);
}

// Returns false in two cases: the user declines to create the missing branch, or creating it
// fails. EditCodigoEntidadExit then puts the focus back in the edit that was left.
bool TfFACTCLIE::ValidarEntidadBancaria(TComponent *Control)
{
    TControl *entidad = ControlCampo(QStringLiteral("CodigoEntidad"));
    TControl *sucursal = ControlCampo(QStringLiteral("CodigoSucursal"));
    if (!ModuloDatos || (Control != entidad && Control != sucursal))
        return true;
    const QString codigoEntidad = Valor("CodigoEntidad");
    const QString codigoSucursal = Valor("CodigoSucursal");
    // The branch is asked for once both codes are typed: leaving the bank's
    // edit for the branch's is no reason to stop.
    if (ModuloDatos->CampoParamGenerales(QStringLiteral("ValidarEntidadSucursal")) == u"NO" ||
        codigoEntidad.isEmpty() || codigoSucursal.isEmpty())
        return true;
    // The key of ENTIDAD has two parts, bank first and branch second, joined by a semicolon: bank
    // 0001 and branch 0002 are looked up as "0001;0002".
    const QString clave = codigoEntidad + u';' + codigoSucursal;
    if (ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("ENTIDAD"), clave))
        return true;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("No existe la Entidad/Sucursal Bancaria. ¿Desea crearla ahora?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return false;
    // The branch is inserted under the same key that was not found, with its names and town listed
    // as the fields to fill in. The outcome of that insertion is the outcome of the check.
    return ModuloDatos->MantenerRegistroSinTabla(QStringLiteral("ENTIDAD"), clave,
                                                 QStringLiteral("NombreEntidad;NombreSucursal;Poblacion"), QString(),
                                                 QStringLiteral("Insertar"));
}

namespace {

struct TColumnaDetalle
{
    // The table's field and the heading shown above it, both in UTF-8.
    const char *campo, *titulo;
    // The values offered in the cell's drop-down list; an empty list leaves the column without
    // one.
    QStringList valores;
};

} // namespace

void TfFACTCLIE::CrearDetalles()
{
    // Builds one detail: its table, a data source named DS plus the table's name, and a grid on
    // the given page. The grid is handed back through the reference and the table as the result.
    // The parameter Pagina hides the method of that name, hence the explicit this further down.
    const auto detalle = [this](const char *Nombre, const char *Tabla, const char *Pagina, const char *Rejilla,
                                std::initializer_list<TColumnaDetalle> Columnas, TQVNDBGrid *&Grid) {
        auto *tabla = Add<TQVNTable>(QString::fromUtf8(Nombre), [Tabla](TQVNTable &t) {
            t.SetDatabaseName(AliasDatabase);
            t.SetTableName(QString::fromUtf8(Tabla));
        });
        auto *fuente = Add<TQVNDataSource>(QStringLiteral("DS") + QString::fromUtf8(Nombre),
                                           [tabla](TQVNDataSource &d) { d.SetDataSet(tabla); });
        TTabSheet *pagina = this->Pagina(QString::fromUtf8(Pagina));
        const int y = FinPagina(QString::fromUtf8(Pagina));
        // The grid takes the height left under the page's fields, with a minimum of 120. For the
        // declared height of 600, a page that ends at 100 gives 600 - 140 - 100 = 360, while one
        // that ends at 400 would give 60 and gets 120.
        const int alto = std::max(120, Declaracion().Alto - 140 - y);
        Grid = Add<TQVNDBGrid>(pagina, QString::fromUtf8(Rejilla), TBounds{8, y, Declaracion().Ancho - 30, alto},
                               [&](TQVNDBGrid &g) {
                                   g.SetDataSource(fuente);
                                   g.SetHint(QStringLiteral("Pulsar FLECHA ABAJO para agregar registros aquí"));
                                   for (const TColumnaDetalle &c : Columnas) {
                                       TColumn *columna = g.Columns().Add();
                                       columna->SetFieldName(QString::fromUtf8(c.campo));
                                       columna->Title().SetCaption(QString::fromUtf8(c.titulo));
                                       columna->SetPickList(c.valores);
                                   }
                               });
        // The rows stored under a new customer are this window's own.
        tabla->SetAfterPost([this, tabla](TDataSet *DataSet) {
            // This handler takes the place of the standard one, so the standard work has to be
            // called from here.
            DataSetAfterPostStandard(DataSet);
            if (Table1->State() == TDataSetState::dsInsert && ModuloDatos)
                filasInsertadas_.append({tabla, ModuloDatos->PosicionActual(tabla)});
        });
        return tabla;
    };
    // None of the four grids shows CodigoCliente. The new-record handlers write it, so a detail
    // added here needs such a handler, and also its place in the loops that range, cancel and
    // delete the details.
    DirAlternativa = detalle("DirAlternativa", "DIRCCION", "PagDirecciones", "DBGridDirAlternativa",
                             {{"Tipo", "Tipo", ListaValores({"Envio", "Pago", "Factura"})},
                              {"CodigoDireccion", "Código", {}},
                              {"Nombre", "Nombre", {}},
                              {"RazonSocial", "Razón Social", {}},
                              {"Direccion", "Dirección", {}},
                              {"CodigoPostal", "C.Postal", {}},
                              {"Poblacion", "Población", {}},
                              {"Provincia", "Provincia", {}},
                              {"CodigoPais", "C.País", {}},
                              {"Pais", "País", {}},
                              {"CIF", "CIF", {}},
                              {"PersonaContacto", "Contacto", {}},
                              {"Telefono", "Teléfono", {}},
                              {"DiasTransito", "Días Tránsito", {}},
                              {"PuntoOperacional", "PO Envío", {}},
                              {"PuntoOperacionalPedido", "PO Pedido", {}},
                              {"PuntoOperacionalFactura", "PO Factura", {}}},
                             DBGridDirAlternativa);
    Vencimiento = detalle("Vencimiento", "VENCIMTO", "PaginaDomiciliacion", "DBGridVencimiento",
                          {{"DesdeVencimiento", "Desde Vto.", {}},
                           {"HastaVencimiento", "Hasta Vto.", {}},
                           {"NuevoVencimiento", "Nuevo Vto.", {}}},
                          DBGridVencimiento);
    Recibo = detalle("Recibo", "RECIBO", "PagRecibos", "DBGridRecibos",
                     {{"CodigoArticulo", "Artículo", {}},
                      {"Descripcion", "Descripción", {}},
                      {"DescripcionAmpliada", "...", {}},
                      {"Cantidad", "Cantidad", {}},
                      {"Precio", "Precio", {}},
                      {"Dto1", "%Dto1", {}},
                      {"Dto2", "%Dto2", {}},
                      {"Dto3", "%Dto3", {}},
                      {"Importe", "Importe", {}},
                      {"Periodicidad", "Periodicidad", ListaValores({"Mensual", "Trimestral", "Semestral", "Anual"})},
                      {"PorcentajeIVA", "%IVA", {}},
                      {"PorcentajeRgo", "%Rgo", {}}},
                     DBGridRecibos);
    // Each role is stored as the whole text of its entry, number and name together, since no code
    // here splits it.
    CentroAdministrativo = detalle(
        "CentroAdministrativo", "CENTRO", "PagCentros", "DBGridCentroAdministrativo",
        {{"CodigoCentro", "Código Centro", {}},
         {"Nombre", "Nombre", {}},
         {"TipoRol", "Tipo Rol",
          ListaValores({"01-Oficina Contable", "02-Organo Gestor", "03-Unidad Tramitadora", "04-Organo proponente"})},
         {"Direccion", "Dirección", {}},
         {"CodigoPostal", "C.Postal", {}},
         {"Poblacion", "Población", {}},
         {"Provincia", "Provincia", {}},
         {"Pais", "País", {}}},
        DBGridCentroAdministrativo);

    DirAlternativa->SetOnNewRecord([this](TDataSet *DataSet) { DirAlternativaNewRecord(DataSet); });
    DirAlternativa->SetBeforePost([this](TDataSet *DataSet) { DirAlternativaBeforePost(DataSet); });
    // Both tables start a row alike, with the cursor in the first column and the customer's number
    // in place. The pointers are copied into the lambda because the loop's variables do not
    // outlive it.
    for (auto [tabla, grid] :
         {std::pair{Vencimiento, DBGridVencimiento}, std::pair{CentroAdministrativo, DBGridCentroAdministrativo}})
        tabla->SetOnNewRecord([this, tabla = tabla, grid = grid](TDataSet *) {
            grid->SetSelectedIndex(0);
            tabla->FieldByName(QStringLiteral("CodigoCliente"))->SetAsString(EditCodigo->text().trimmed());
            // A new administrative centre starts with the customer's address, which the user can
            // then change; a due-date range has no such fields.
            if (tabla == CentroAdministrativo)
                for (const char *c : {"Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais"})
                    tabla->FieldByName(QString::fromUtf8(c))->SetAsString(Valor(c));
        });
    Recibo->SetOnNewRecord([this](TDataSet *DataSet) { ReciboNewRecord(DataSet); });
    Recibo->SetBeforePost([this](TDataSet *DataSet) { ReciboBeforePost(DataSet); });
    // The names gathered for a discarded line must not count for the next one, or its amount could
    // be worked out again for changes it never had.
    const auto vaciar = [this](TDataSet *) { CamposModificados.clear(); };
    Recibo->SetAfterCancel(vaciar);
    // Each column left in a line being edited validates the whole line and works out its texts and
    // amount. Browsing through stored lines changes nothing.
    DBGridRecibos->SetOnColExit([this](TComponent *) {
        if (Recibo->State() != TDataSetState::dsBrowse && !ValidarLineaRecibo())
            Abort();
    });
    DBGridDirAlternativa->SetOnColExit([this](TComponent *Sender) { DBGridDirAlternativaColExit(Sender); });
    DBGridDirAlternativa->SetOnDblClick([this](TComponent *Sender) { DBGridDirAlternativaDblClick(Sender); });
    DBGridRecibos->SetOnDblClick([this](TComponent *Sender) { DBGridRecibosDblClick(Sender); });
    DBGridRecibos->SetOnEditButtonClick([this](TComponent *Sender) { DBGridRecibosEditButtonClick(Sender); });
    DBGridRecibos->SetOnDrawColumnCell(
        [this](TComponent *Sender, const QRect &Rect, int DataCol, TColumn *Column, TGridDrawState State) {
            DBGridRecibosDrawColumnCell(Sender, Rect, DataCol, Column, State);
        });
    DBGridRecibos->SetOnEnter([this](TComponent *Sender) { DBGridRecibosEnter(Sender); });
    DBGridRecibos->SetOnKeyDown(
        [this](TComponent *Sender, Word &Key, TShiftState Shift) { DBGridRecibosKeyDown(Sender, Key, Shift); });
    // The long description gets a button inside its cell, and pressing it reaches
    // DBGridRecibosEditButtonClick through the handler tied above.
    for (int i = 0; i < DBGridRecibos->Columns().Count(); ++i)
        if (TColumn *columna = DBGridRecibos->Columns().Items(i); columna->FieldName() == u"DescripcionAmpliada")
            columna->SetButtonStyle(TColumnButtonStyle::cbsEllipsis);
}

namespace {

// The row of a detail grid put into edit as a double click does; false when it refused.
bool EditarFila(TDataSet *Tabla)
{
    // A row already being edited or inserted needs nothing more, and calling Edit again would
    // serve no purpose.
    if (Tabla->State() != TDataSetState::dsBrowse)
        return true;
    try {
        // A table that cannot be edited answers with an exception; here it becomes false, so a
        // double click on it simply does nothing.
        Tabla->Edit();
    } catch (const std::exception &) {
        return false;
    }
    return true;
}

// The first key value of the row chosen in the search of a table, into a field; false when none was chosen.
bool BuscarEnCampo(const QString &NombreTabla, TField *Campo)
{
    IBusquedaDatos *busqueda = BusquedaDatos();
    // Without a search service the result is an empty variant, treated like a search the user
    // closed: the field keeps its value and false is returned.
    const QVariant elegido = busqueda ? busqueda->BuscarDatoFiltrado(NombreTabla, 0, QString(), {}) : QVariant();
    if (elegido.isNull() || elegido.toStringList().isEmpty())
        return false;
    Campo->SetAsString(elegido.toStringList().first());
    return true;
}

} // namespace

void TfFACTCLIE::DBGridDirAlternativaColExit(TComponent *)
{
    // The check is for the country column of an address being edited; other columns, and stored
    // rows just looked at, pass through.
    const TField *columna = DBGridDirAlternativa->SelectedField();
    if (DirAlternativa->State() == TDataSetState::dsBrowse || !columna || columna->FieldName() != u"CodigoPais")
        return;
    const QString pais = columna->AsString();
    if (pais.isEmpty())
        return;
    if (ModuloDatos && !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("PAIS"), pais)) {
        MensajeAviso(QStringLiteral("No existe el Código de País"));
        Abort();
    }
    TField *nombre = DirAlternativa->FieldByName(QStringLiteral("Pais"));
    // A new address starts with the customer's country name copied in, so that name must be
    // replaced when the code changes: an address for FR would otherwise still read España. When
    // editing a stored address, a name already there is respected and just a blank one is filled.
    if (DirAlternativa->State() == TDataSetState::dsInsert || nombre->AsString().isEmpty())
        nombre->SetAsString(
            bd::Valor(QStringLiteral("SELECT Nombre FROM PAIS WHERE Codigo = ?"), {pais}, bd::SiHayTabla()).toString());
}

void TfFACTCLIE::DBGridDirAlternativaDblClick(TComponent *)
{
    // The row is put into edit before the search opens, so that a chosen code has a row to go to.
    // On other columns the double click does no more than that.
    if (!EditarFila(DirAlternativa))
        return;
    if (TField *columna = DBGridDirAlternativa->SelectedField(); columna && columna->FieldName() == u"CodigoPais")
        BuscarEnCampo(QStringLiteral("PAIS"), columna);
}

void TfFACTCLIE::DBGridRecibosDblClick(TComponent *)
{
    if (!EditarFila(Recibo))
        return;
    // The chosen code arrives through the field's change event, so it is noted in
    // CamposModificados just like one typed by hand.
    if (TField *columna = DBGridRecibos->SelectedField(); columna && columna->FieldName() == u"CodigoArticulo")
        BuscarEnCampo(QStringLiteral("ARTICULO"), columna);
}

void TfFACTCLIE::DBGridRecibosEditButtonClick(TComponent *)
{
    if (!EditarFila(Recibo))
        return;
    TField *ampliada = Recibo->FieldByName(QStringLiteral("DescripcionAmpliada"));
    // The text returned by the viewer is assigned to the field, which is why the line must already
    // be in edit at this point. The article's code in the title tells the user which line the text
    // belongs to.
    ampliada->SetAsString(VisualizarAsignarCampoTexto(
        Recibo,
        QStringLiteral("Artículo ") + Recibo->FieldByName(QStringLiteral("CodigoArticulo"))->AsString() +
            QStringLiteral(" - Descripción Ampliada"),
        QStringLiteral("DescripcionAmpliada")));
}

void TfFACTCLIE::DBGridRecibosDrawColumnCell(TComponent *, const QRect &Rect, int, TColumn *Column, TGridDrawState)
{
    if (!Column || Column->FieldName() != u"DescripcionAmpliada")
        return;
    TCanvas &canvas = DBGridRecibos->Canvas();
    // The cell is wiped before the mark is drawn, so the beginning of a long description does not
    // show through behind the dots.
    canvas.FillRect(Rect);
    canvas.TextOut(Rect.left(), Rect.top() + 2, QStringLiteral(" ..."));
}

void TfFACTCLIE::DBGridRecibosEnter(TComponent *)
{
    // Receipt lines are stored under a customer's number, so the customer is saved before the grid
    // is used. If it is still being edited afterwards, the save was refused, and no line is
    // started.
    if (Table1->State() == TDataSetState::dsEdit || Table1->State() == TDataSetState::dsInsert) {
        GrabarDatos();
        if (Table1->State() != TDataSetState::dsBrowse)
            return;
        // Saving can take the focus elsewhere, so it is brought back to the first column of the
        // grid.
        DBGridRecibos->SetFocus();
        DBGridRecibos->SetSelectedIndex(0);
    }
    // An empty grid opens a first line by itself, so the user can type at once. One that has
    // lines, or a line under way, is left alone.
    if (Recibo->Active() && Recibo->State() == TDataSetState::dsBrowse && Recibo->IsEmpty()) {
        try {
            Recibo->Append();
        } catch (const std::exception &) {
            // The grid stays empty; the user adds a line with the Down key.
        }
    }
}

void TfFACTCLIE::DBGridRecibosKeyDown(TComponent *, Word &Key, TShiftState Shift)
{
    EliminarLineaConTeclado(Recibo, Key, Shift);
}

void TfFACTCLIE::DirAlternativaNewRecord(TDataSet *)
{
    DBGridDirAlternativa->SetSelectedIndex(0);
    DirAlternativa->FieldByName(QStringLiteral("CodigoCliente"))->SetAsString(EditCodigo->text().trimmed());
    // Envio is the starting type. The tax identifier and the transit days are both copied below,
    // although no type keeps both: DirAlternativaBeforePost drops what does not suit the final
    // type, once the user has settled it.
    DirAlternativa->FieldByName(QStringLiteral("Tipo"))->SetAsString(QStringLiteral("Envio"));
    for (const char *c : {"Nombre", "RazonSocial", "Direccion", "CodigoPostal", "Poblacion", "Provincia", "Pais", "CIF",
                          "DiasTransito", "CodigoPais"})
        DirAlternativa->FieldByName(QString::fromUtf8(c))->SetValue(Table1->FieldByName(QString::fromUtf8(c))->Value());
}

// The address's country must exist; an address other than the invoice's
// keeps no tax identifier, one other than for shipping no transit days.
void TfFACTCLIE::DirAlternativaBeforePost(TDataSet *)
{
    const QString pais = DirAlternativa->FieldByName(QStringLiteral("CodigoPais"))->AsString();
    // The same test as on leaving the column, repeated because a row can be posted without the
    // country column having been left, for example with the code copied from the customer.
    if (!pais.isEmpty() && ModuloDatos && !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("PAIS"), pais)) {
        MensajeAviso(QStringLiteral("No existe el Código de País"));
        Abort();
    }
    const QString tipo = DirAlternativa->FieldByName(QStringLiteral("Tipo"))->AsString();
    // Done on storing and not while typing, as the type may change several times before that. A
    // Pago address passes both tests and loses both values.
    if (tipo != u"Factura")
        DirAlternativa->FieldByName(QStringLiteral("CIF"))->SetAsString(QString());
    if (tipo != u"Envio")
        DirAlternativa->FieldByName(QStringLiteral("DiasTransito"))->SetAsInteger(0);
}

void TfFACTCLIE::ReciboNewRecord(TDataSet *)
{
    Recibo->FieldByName(QStringLiteral("CodigoCliente"))->SetAsString(EditCodigo->text().trimmed());
    // The line number follows the table's own counter; without the data module the first line gets
    // 1.
    Recibo->FieldByName(QStringLiteral("Linea"))->SetAsInteger(ModuloDatos ? ModuloDatos->ContadorLinea(Recibo, 1) : 1);
    Recibo->FieldByName(QStringLiteral("Periodicidad"))->SetAsString(QStringLiteral("Mensual"));
    DBGridRecibos->SetSelectedIndex(0);
}

void TfFACTCLIE::ReciboBeforePost(TDataSet *)
{
    // The list of changed fields is emptied after the validation, because the amount worked out
    // inside it depends on that list. A refused line keeps it for the next attempt.
    if (!ValidarLineaRecibo())
        Abort();
    CamposModificados.clear();
}

// The article must exist and the periodicity be one of its list; then the amount.
bool TfFACTCLIE::ValidarLineaRecibo()
{
    // A blank article is allowed, for lines of free text. With the warehouse module its own search
    // decides, otherwise the code must be in ARTICULO; with neither module at hand, a code that is
    // not blank is refused.
    const QString articulo = Recibo->FieldByName(QStringLiteral("CodigoArticulo"))->AsString();
    QString codigo;
    const bool existe =
        articulo.isEmpty() ||
        (MDAlmacen ? MDAlmacen->ExisteCodigoArticulo(articulo, codigo)
                   : ModuloDatos && ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("ARTICULO"), articulo));
    if (!existe) {
        MensajeAviso(QStringLiteral("No existe el Artículo"));
        return false;
    }
    const QString periodicidad = Recibo->FieldByName(QStringLiteral("Periodicidad"))->AsString();
    // The same four values are offered in the grid's column in CrearDetalles, and the two lists
    // must agree. The comparison is exact: "mensual" in lower case is refused, and so is a blank.
    const QStringList periodicidades = ListaValores({"Mensual", "Trimestral", "Semestral", "Anual"});
    if (!periodicidades.contains(periodicidad)) {
        MensajeAviso(QStringLiteral("¡ El valor \"") + periodicidad +
                     QStringLiteral("\" de la columna \"Periodicidad\" no es correcto !"));
        return false;
    }
    // The amount is worked out when both checks have passed, so it is not computed for an unknown
    // article.
    CalculoLineaRecibo();
    return true;
}

void TfFACTCLIE::CalculoLineaRecibo()
{
    // Writing to the fields needs a line in edit or insert, and prices and taxes come from the
    // warehouse module; lacking either, the line stays as it is.
    if (Recibo->State() == TDataSetState::dsBrowse || !MDAlmacen)
        return;
    const auto campo = [this](const char *Nombre) { return Recibo->FieldByName(QString::fromUtf8(Nombre)); };
    // What is worked out depends on the column the cursor is in, together with the names in
    // CamposModificados. Leaving a column that was not changed looks up neither texts nor taxes.
    const TField *seleccionado = DBGridRecibos->SelectedField();
    const QString columna = seleccionado ? seleccionado->FieldName() : QString();
    const int cliente = Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger();
    const QString articulo = campo("CodigoArticulo")->AsString();
    // A new article brings its texts (the customer's terms first) and its price is to be typed again.
    const bool otroArticulo = columna == u"CodigoArticulo" && CamposModificados.contains(columna);
    if (otroArticulo) {
        const QVariant datos =
            MDAlmacen->MirarEspecificacionCliente(cliente, articulo, QStringLiteral("Descripcion;DescripcionAmpliada"));
        // When nothing is found for the article, the line's texts stay as they are. The
        // description is always taken over from what is found, the long one just when the general
        // parameter says SI.
        if (datos.isValid()) {
            const QVariantList valores = datos.toList();
            campo("Descripcion")->SetAsString(valores.value(0).toString());
            if (ModuloDatos && ModuloDatos->CampoParamGenerales(QStringLiteral("IncorporarDAmpliadaVenta")) == u"SI")
                campo("DescripcionAmpliada")->SetAsString(valores.value(1).toString());
        }
        // Marks the price as changed although it was not typed. A changed article alone does not
        // count further down, so without this mark the amount would not be worked out again for
        // the new article.
        if (!CamposModificados.contains(u"Precio"))
            CamposModificados << QStringLiteral("Precio");
    }
    if (otroArticulo || (columna == u"Cantidad" && CamposModificados.contains(columna))) {
        // Both percentages are asked for by customer and article, so they are renewed when the
        // article changes; a changed quantity renews them too.
        campo("PorcentajeIVA")->SetAsBCD(MDAlmacen->PorcentajeIVAVenta(cliente, articulo, QString()));
        campo("PorcentajeRgo")->SetAsBCD(MDAlmacen->PorcentajeRgoVenta(cliente, articulo, QString()));
    }
    const Decimal cantidad = campo("Cantidad")->AsBCD(), precio = campo("Precio")->AsBCD();
    // At least one changed field other than the article is required. With just CodigoArticulo in
    // the list this is false; with Cantidad, or with the Precio added above, it is true.
    const bool cambiado = std::any_of(CamposModificados.begin(), CamposModificados.end(),
                                      [](const QString &c) { return c != u"CodigoArticulo"; });
    // With a quantity or price of zero, or no relevant change, the function stops and Importe
    // keeps its value. Opening a stored line and walking through its columns therefore does not
    // alter its amount.
    if (cantidad.IsZero() || precio.IsZero() || !cambiado)
        return;
    // The three discounts are passed even when their columns are hidden, and the customer's
    // currency goes along with them.
    campo("Importe")->SetAsBCD(MDAlmacen->CalculaImporteLinea(
        cantidad, precio, campo("Dto1")->AsBCD(), campo("Dto2")->AsBCD(), campo("Dto3")->AsBCD(),
        Table1->FieldByName(QStringLiteral("CodigoMoneda"))->AsInteger()));
}

void TfFACTCLIE::ComprobarEliminacion()
{
    const QVariant codigo = Table1->FieldByName(QStringLiteral("Codigo"))->Value();
    // The rows that hang from the customer go with it. These are the same four tables that
    // CrearDetalles opens, so a detail added there must be added here, or its rows would be left
    // without a customer. The table's name comes from this fixed list and the customer's number
    // travels as a parameter.
    for (const char *tabla : {"RECIBO", "DIRCCION", "VENCIMTO", "CENTRO"})
        ModuloDatos->Conexion(ConexionDatabase)
            ->Conexion()
            ->Execute(QStringLiteral("DELETE FROM ") + QString::fromUtf8(tabla) +
                          QStringLiteral(" WHERE CodigoCliente = ?"),
                      {codigo}, {.oneStatement = true});
}

// Only the rows this window stored go, never another workstation's under the same number.
void TfFACTCLIE::Table1BeforeCancelCliente()
{
    // A detail row still being typed is cancelled first, so it cannot be stored under a customer
    // that is about to disappear.
    for (TQVNTable *tabla : {DirAlternativa, Vencimiento, Recibo, CentroAdministrativo})
        if (tabla->Active() && tabla->State() != TDataSetState::dsBrowse)
            tabla->Cancel();
    // The list is taken and emptied in one step, so whichever way the function goes on, these rows
    // are not considered again for the next customer.
    const auto filas = std::exchange(filasInsertadas_, {});
    // Rows are removed for a new customer only. When a stored customer's edit is cancelled, its
    // details stay.
    if (Table1->State() != TDataSetState::dsInsert || EditCodigo->hasFocus() || filas.isEmpty() || !ModuloDatos)
        return;
    // The removals share one transaction, so the rows are meant to go together and not by halves.
    TTransaccion transaccion(ConexionServicio(ConexionDatabase));
    for (const auto &[tabla, posicion] : filas)
        ModuloDatos->EliminarRegistroSinTabla(tabla->TableName(), posicion);
    transaccion.Finalizar();
    // The grids are read again after the transaction is finished, so they show what is really
    // left. A table that stored several rows is refreshed once for each of them.
    for (const auto &[tabla, posicion] : filas)
        TModuloDatos::RefrescarTabla(tabla);
}

// ---- exits ------------------------------------------------------------------------------

void TfFACTCLIE::EditCodigoPaisExit(TComponent *Sender)
{
    // Outside an edit or insert there is no name to fill in, and a country refused by
    // ValidarCliente must not bring one either.
    const TDataSetState estado = Table1->State();
    if ((estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert) || !ValidarCliente(Sender))
        return;
    const QString pais = Valor("CodigoPais");
    if (pais.isEmpty())
        return;
    // For a new customer the name follows the code each time it is left. For a stored one a name
    // already there is kept, since the user may have written it differently, and just a blank is
    // filled.
    if (estado == TDataSetState::dsInsert || Valor("Pais").isEmpty())
        Table1->FieldByName(QStringLiteral("Pais"))
            ->SetAsString(
                bd::Valor(QStringLiteral("SELECT Nombre FROM PAIS WHERE Codigo = ?"), {pais}, bd::SiHayTabla())
                    .toString());
}

void TfFACTCLIE::EditCodigoEntidadExit(TComponent *Sender)
{
    // The sender tells which of the two edits was left, and the focus returns to that same one.
    if (!ValidarEntidadBancaria(Sender))
        if (auto *control = dynamic_cast<TControl *>(Sender))
            control->SetFocus();
}

void TfFACTCLIE::EditCIFExit(TComponent *Sender)
{
    auto *edit = dynamic_cast<TDBEdit *>(Sender);
    if (!edit || edit->text().isEmpty() || !ModuloDatos)
        return;
    const TDataSetState estado = Table1->State();
    TField *cif = Table1->FieldByName(QStringLiteral("CIF"));
    // Spaces are taken out while the record can be changed, so "B 123" is kept as "B123". On a
    // record merely being looked at the field is left alone, but the checks below still run.
    if (estado == TDataSetState::dsEdit || estado == TDataSetState::dsInsert)
        cif->SetAsString(cif->AsString().remove(u' '));
    // Told as it is typed, by the rule invoicing applies later; the customer may still be saved.
    const QList<TMDFacturacion::TFalloCIF> fallos =
        TMDFacturacion::FallosCIF(cif->AsString(), Table1->FieldByName(QStringLiteral("Origen"))->AsString(),
                                  Table1->FieldByName(QStringLiteral("ClaveIdPaisResidencia"))->AsString().trimmed());
    // One message is shown even when several faults are found: the first decides the wording, and
    // a wrong length has its own.
    if (!fallos.isEmpty())
        MensajeAviso(QStringLiteral("El valor del campo CIF (") + cif->AsString() +
                     (fallos.first() == TMDFacturacion::TFalloCIF::Longitud
                          ? QStringLiteral(") es incorrecto (longitud).")
                          : QStringLiteral(") es incorrecto.")));
    // Looks for another customer with the same identifier. The customer's own number is excluded,
    // otherwise a stored customer would be reported as its own duplicate.
    if (bd::Valor(QStringLiteral("SELECT CIF FROM CLIENTE WHERE CIF = ? AND Codigo <> ?"),
                  {cif->AsString(), Table1->FieldByName(QStringLiteral("Codigo"))->AsLargeInt()}, bd::SiHayTabla())
            .toString()
            .isEmpty())
        return;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("¡ Ya existe un Cliente con este CIF !. ¿ Quieres continuar de todas maneras ?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta == u"SI")
        edit->SetFocus();
    else if (TControl *contacto = ControlCampo(QStringLiteral("PersonaContacto")))
        contacto->SetFocus();
}

void TfFACTCLIE::pbCalcular_IBANClick(TComponent *)
{
    // The result is written to two fields, so a record being browsed is put into edit first; one
    // already being edited or inserted goes on as it is.
    if (Table1->State() == TDataSetState::dsBrowse)
        Table1->Edit();
    // The text is read from the edits and not from the fields, so digits just typed count even if
    // they have not reached the record yet.
    const auto texto = [this](const char *Campo) {
        auto *edit = dynamic_cast<TDBEdit *>(ControlCampo(QString::fromUtf8(Campo)));
        return edit ? edit->text() : QString();
    };
    const QString resultado = GetInternationalBankId(texto("CodigoEntidad"), texto("CodigoSucursal"),
                                                     texto("DigitosControl"), texto("NumeroCuenta"));
    // The result holds two parts separated by a bar, the IBAN first and the SWIFT code second.
    // Without a bar the whole text goes to the IBAN, and the SWIFT field is left empty.
    Table1->FieldByName(QStringLiteral("CodigoIBAN"))->SetAsString(resultado.section(u'|', 0, 0));
    Table1->FieldByName(QStringLiteral("CodigoSWIFT"))->SetAsString(resultado.section(u'|', 1, 1));
}

// ---- what follows the record ---------------------------------------------------------

void TfFACTCLIE::AplicarTipoPortes(const QString &TipoPortes)
{
    // The default amount has a meaning only for freight charged on the invoice. For other types
    // its edit is disabled and takes the colour of a button. This touches the control alone, not
    // the record, so it can run for each customer shown.
    TControl *importe = ControlCampo(QStringLiteral("ImportePortesPorDefecto"));
    const bool enFactura = TipoPortes == u"En Factura";
    importe->SetEnabled(enFactura);
    importe->SetColor(palette().color(enFactura ? QPalette::Base : QPalette::Button));
}

void TfFACTCLIE::EditTipoPortesChange(TComponent *)
{
    // The type is read from the list because the choice may not have reached the field yet at this
    // moment.
    const QString tipo = dynamic_cast<QComboBox *>(ControlCampo(QStringLiteral("TipoPortes")))->currentText();
    AplicarTipoPortes(tipo);
    // The stored amount goes to zero when the new type does not use it, and just while the record
    // is being edited. Looking through customers therefore changes none of them.
    if (tipo != u"En Factura" &&
        (Table1->State() == TDataSetState::dsEdit || Table1->State() == TDataSetState::dsInsert))
        Table1->FieldByName(QStringLiteral("ImportePortesPorDefecto"))->SetAsFloat(0);
}

void TfFACTCLIE::InsertarAvisoClick(TComponent *Sender)
{
    // Keys are the names given to the menu items in CrearControles. The headings are the texts the
    // document programs look for in the warnings, so changing one here would leave notices unread
    // there.
    static const QHash<QString, QString> encabezados{
        {QStringLiteral("InsertarAvisodePedido1"), QStringLiteral("Aviso de Pedido:")},
        {QStringLiteral("InsertarAvisodeAlbaran1"), QStringLiteral("Aviso de Albarán:")},
        {QStringLiteral("InsertarAvisodeOferta1"), QStringLiteral("Aviso de Oferta:")},
        {QStringLiteral("InsertarAvisodeSAT1"), QStringLiteral("Aviso de SAT:")},
        {QStringLiteral("InsertarAvisodeLanzamiento1"), QStringLiteral("Aviso de Lanzamiento de OF:")},
    };
    if (!Sender || !encabezados.contains(Sender->Name()))
        return;
    try {
        // The click may come while the record is just being viewed, so it is put into edit; if
        // that is refused, the text stays as it was.
        Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    TField *campo = Table1->FieldByName(QStringLiteral("TextoAviso"));
    campo->SetAsString(TextoConAviso(campo->AsString(), encabezados.value(Sender->Name())));
    // The caret goes to the end of the memo, so the user can carry on typing from there.
    if (auto *memo = dynamic_cast<QPlainTextEdit *>(ControlCampo(QStringLiteral("TextoAviso"))->Widget()))
        memo->moveCursor(QTextCursor::End);
}

void TfFACTCLIE::MostrarClaveIdPaisResidencia()
{
    const QString clave = Valor("ClaveIdPaisResidencia");
    // A customer without a key shows the blank first entry, and not the choice of the customer
    // seen before.
    if (clave.isEmpty()) {
        EditClaveIdPaisResidencia->SetItemIndex(0);
        return;
    }
    bool ok = false;
    const int posicion = clave.toInt(&ok);
    // The stored number is the position in the list. With seven entries, 1 to 6 are accepted: a
    // stored 3 selects the fourth entry, "3 - Pasaporte".
    if (ok && posicion > 0 && posicion < ClavesIdPaisResidencia.size())
        EditClaveIdPaisResidencia->SetItemIndex(posicion);
}

void TfFACTCLIE::EditClaveIdPaisResidenciaSelect(TComponent *)
{
    try {
        Table1->Edit();
    } catch (const std::exception &) {
        // The list has already changed on screen when the edit is refused, so it is set back to
        // what the record holds.
        MostrarClaveIdPaisResidencia();
        return;
    }
    // What is stored is the part before the separator: "2 - NIF Intracomunitario" becomes 2, and
    // the blank entry becomes an empty text.
    Table1->FieldByName(QStringLiteral("ClaveIdPaisResidencia"))
        ->SetAsString(EditClaveIdPaisResidencia->Text().section(QStringLiteral(" - "), 0, 0));
}

void TfFACTCLIE::DataSource1DataChangeCliente(TDataSource *Sender, TField *Field)
{
    TFormMaestro::DataSource1DataChange(Sender, Field);
    // A null field announces another record or a general refresh. Of the single fields just the
    // key goes on, since a new number means other details; typing in the rest must not range the
    // tables again at every change.
    if ((Field && Field != CampoClave()) || !Table1->Active())
        return;
    AplicarTipoPortes(Valor("TipoPortes"));
    MostrarClaveIdPaisResidencia();
    const QString codigo = Valor("Codigo");
    // The range limits each detail to rows whose key is this customer's number. A detail with a
    // row under way is left as it is, because moving its range would take the table away from that
    // row.
    for (TQVNTable *tabla : {DirAlternativa, Vencimiento, Recibo, CentroAdministrativo})
        if (tabla->Active() && tabla->State() == TDataSetState::dsBrowse)
            tabla->SetRange({codigo}, {codigo});
    // Another customer's figures are not this one's.
    if (PageControl1->ActivePage() == Pagina(QStringLiteral("PagIndicadores")))
        CalcularIndicadores(QString());
}

void TfFACTCLIE::PageControl1Change(TComponent *)
{
    // The other pages hold details stored under the customer's number, so a new customer is saved
    // as soon as the page is changed.
    if (Table1->State() == TDataSetState::dsInsert) {
        // The focus leaves the edit being typed in before the post, so its exit handler has run
        // and its text counts.
        PageControl1->SetFocus();
        try {
            Table1->Post();
        } catch (...) {
            // The refusal was already reported by the checks. The function ends here so that
            // neither details nor figures are handled for a customer that does not exist yet.
            return;
        }
    }
    // For a stored customer, rows still being typed in the window's tables are stored before the
    // new page is used, and the figures computed afterwards can take them into account.
    GrabarTablasPendientesForm(this);
    if (PageControl1->ActivePage() == Pagina(QStringLiteral("PagIndicadores")))
        CalcularIndicadores(QString());
}

void TfFACTCLIE::pbIrA_AbrirPaginaWebClick(TComponent *)
{
    TModuloDatos::AbrirPaginaWeb(Valor("DirecPaginaWeb"));
}

// The searches of the bank branch and the country, the account's of the pattern.
void TfFACTCLIE::BuscarDatosEdit(TComponent *Sender)
{
    // The receipts' grid has its own search over its own table; it is served first, before the
    // customer's record is put into edit for nothing.
    if (Sender == DBGridRecibos) {
        DBGridRecibosDblClick(Sender);
        return;
    }
    try {
        // The remaining searches write into the customer, so it must be editable before a window
        // opens; otherwise the user would choose a value that could not be kept.
        Table1->Edit();
    } catch (const std::exception &) {
        return;
    }
    QVariantList valores;
    const bool instrucciones = Sender == ControlCampo(QStringLiteral("Instrucciones"));
    if (instrucciones || Sender == ControlCampo(QStringLiteral("CadenaConexionEDI"))) {
        TField *campo =
            Table1->FieldByName(instrucciones ? QStringLiteral("Instrucciones") : QStringLiteral("CadenaConexionEDI"));
        // The editor works on a copy of the memo, and the field is written when it returns true.
        // Closing it without accepting leaves the record's text as it was.
        QString memo = campo->AsString();
        if (EditarRegistroINISecretos(
                memo, instrucciones ? EdicionClaves(ClavesInstrucciones, QStringLiteral("Instrucciones"), {})
                                    : EdicionClaves(ClavesEDI, QStringLiteral("Instrucciones EDI"),
                                                    {QStringLiteral("ClaveAccesoFTP")})))
            campo->SetAsString(memo);
    } else if (Sender == ControlCampo(QStringLiteral("CodigoEntidad")) ||
               Sender == ControlCampo(QStringLiteral("CodigoSucursal"))) {
        // One search serves both edits: bank and branch form a single key, so the chosen row fills
        // the two codes whichever of them was being edited.
        if (!BuscarDatoFiltrado(QStringLiteral("ENTIDAD"), 0, QString(), valores))
            return;
        // The values come in key order, bank at 0 and branch at 1; the size tests guard against a
        // row that brings fewer.
        if (valores.size() > 0)
            Table1->FieldByName(QStringLiteral("CodigoEntidad"))->SetAsString(valores[0].toString());
        if (valores.size() > 1)
            Table1->FieldByName(QStringLiteral("CodigoSucursal"))->SetAsString(valores[1].toString());
    } else if (Sender == ControlCampo(QStringLiteral("CuentaContable"))) {
        if (BuscarDatoFiltrado(QStringLiteral("CUENTA"), 0, QString(), valores) && !valores.isEmpty())
            Table1->FieldByName(QStringLiteral("CuentaContable"))->SetAsString(valores.first().toString());
    } else if (Sender == ControlCampo(QStringLiteral("CodigoPais"))) {
        if (BuscarDatoFiltrado(QStringLiteral("PAIS"), 0, QString(), valores) && !valores.isEmpty())
            Table1->FieldByName(QStringLiteral("CodigoPais"))->SetAsString(valores.first().toString());
    }
}

} // namespace qvn
