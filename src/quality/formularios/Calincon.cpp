/*
 * Declares the non-conformity master form and adds its rules to the generic one. The declaration
 * names the fields, and the constructor finds their controls by those names to hook up exit
 * checks, an edit guard and three buttons. ValidacionDatosOK serves both paths: leaving a control
 * checks that field alone and may fetch data from the document, while ComprobarRegistro checks the
 * whole record before it is stored. Refusals show a message and then call Abort to break off the
 * operation. The buttons work on the current report, either resolving it into a new one or opening
 * the listing on it.
 */
#include "Calincon.h"

#include <quality/ConsultasCalidad.h>
#include <quality/NoConformidades.h>
#include <quality/ParametrosListadosCalidad.h>
#include <quality/ReglasInspeccion.h>

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ReferenciasDocumento.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/base/Exception.h>
#include <platform/data/Field.h>
#include <platform/rtl/DateTime.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

namespace {

// The analysis groups of the report's texts: the group's field and its warning.
struct TGrupoAnalisisNC
{
    const char *Campo;
    const char *Aviso;
};
// Drives both the exit handlers set in the constructor and the loop in ValidacionDatosOK, so a new
// group needs one row here plus its column in the declaration. Campo must match the column name
// exactly.
const TGrupoAnalisisNC GruposAnalisisNC[] = {
    {"GrAnalisisDescripcionNC", "¡No existe el Grupo de Análisis de la Descripción de NC!"},
    {"GrAnalisisAccInmediataNC", "¡No existe el Grupo de Análisis de la Acción Inmediata de NC!"},
    {"GrAnalisisRepercusionNC", "¡No existe el Grupo de Análisis de la Repercusion de NC!"},
    {"GrAnalisisMotivoNC", "¡No existe el Grupo de Análisis del Motivo de NC!"},
    {"GrAnalisisAccCorrectoraNC", "¡No existe el Grupo de Análisis de la Acción Correctora de NC!"}};

} // namespace

// The order of the calls is the layout: columns named before the first Pagina form the header, and
// later ones belong to the page opened last. The same names are used as strings in the constructor
// and the checks, so a renamed column has to be changed there too.
TDeclaracionMaestro DeclaracionInformesNC()
{
    return TMaestro("fCALINCON", "NOCONFM", "Introducción de Informes de No Conformidad")
        .Tamano(760, 600)
        .Clave("NumeroInforme")
        .RangoClave(1, 999999999)
        .CierreSoloSinEdicion()
        .Columna("NumeroInforme", "Número")
        .Columna("Fecha", "Fecha")
        .Columna("Origen", "Origen",
                 {.Valores = ListaValores({"Cliente", "Proveedor", "Interno", "Inspeccion"}), .Defecto = "Interno"})
        .Columna("NumeroDocumento", "Documento")
        .Columna("Situacion", "Situación",
                 {.Valores = ListaValores({"Resuelto", "No Resuelto"}), .SoloValores = true, .Defecto = "No Resuelto"})
        .Pagina("TabNoConformidad", "No Conformidad")
        .Columna("Declarante", "Declarante")
        .Columna("CodigoCuenta", "Cuenta")
        .Columna("CodigoArticulo", "Artículo")
        .Columna("TipoNC", "Tipo NC",
                 {.Valores = ListaValores({"Normal", "Improcedente", "Inutilidad", "Recuperable", "Retenida"}),
                  .Defecto = "Normal"})
        .Columna("Cantidad", "Cantidad")
        .Columna("DescripcionNC", "Descripción", {.Alto = 40})
        .Columna("GrAnalisisDescripcionNC", "Gr.A")
        .Columna("AccionInmediataNC", "Acción Inmediata", {.Alto = 40})
        .Columna("GrAnalisisAccInmediataNC", "Gr.A")
        .Columna("RepercusionNC", "Repercusión", {.Alto = 40})
        .Columna("GrAnalisisRepercusionNC", "Gr.A")
        .Columna("MotivoNC", "Motivo", {.Alto = 40})
        .Columna("GrAnalisisMotivoNC", "Gr.A")
        .Pagina("TabResolucion", "Resolución")
        .Columna("AccionCorrectoraNC", "Acción Correctora", {.Alto = 40})
        .Columna("GrAnalisisAccCorrectoraNC", "Gr.A")
        .Columna("OpAccCorrectora", "Responsable")
        .Columna("FechaPrevistaResolucion", "Fecha Prevista")
        .Columna("FechaResolucion", "Fecha Resolución")
        .Columna("Coste", "Coste", {.Formato = "#,###.##;-#,###.##;##"})
        .Columna("OpCompAccCorrectora", "Comprobado por")
        .Columna("FechaComprobacion", "Fecha Comprobación")
        .Columna("NumeroHDProveedor", "Hoja de Discrepancias a Proveedor")
        .Columna("NumeroHAccCorrectora", "Hoja de Acción Correctora")
        .Columna("NumeroHReparacion", "Hoja de Reparación")
        .Columna("NumeroHPetDerogacion", "Hoja de Petición de Derogación")
        .Columna("DestinoPiezas", "Tipo de Destino",
                 {.Valores = ListaValores({"Sin Determinar", "Chatarra", "Enviar a Proveedor", "Enviar a Cliente",
                                           "Muestra", "No Procede"}),
                  .SoloValores = true,
                  .Defecto = "No Procede"})
        .Pagina("TabObservaciones", "Observaciones")
        .Columna("Observaciones", "Observaciones", {.Alto = 120});
}

TfCALINCON::TfCALINCON(TComponent *AOwner, TDeclaracionMaestro Declaracion)
    : TFormMaestro(AOwner, std::move(Declaracion))
{
    Table1->SetAfterInsert([](TDataSet *DataSet) {
        DataSet->FieldByName(QStringLiteral("Fecha"))->SetValue(QVariant::fromValue(Date()));
    });
    // previo takes the handler already installed before this one replaces it, so the behaviour of
    // the base form is kept. It runs last, because a refused edit must not reach it.
    Table1->SetBeforeEdit([this, previo = Table1->BeforeEdit()](TDataSet *DataSet) {
        if (DataSet->FieldByName(QStringLiteral("Situacion"))->AsString() == u"Resuelto" && !PuedeRevocarResueltos()) {
            // The message comes first because Abort raises an exception that shows nothing by
            // itself.
            MensajeInformacion(QStringLiteral("No es posible revocar un Informe de No Conformidad ya Resuelto"));
            Abort();
        }
        if (previo)
            previo(DataSet);
    });
    if (TControl *documento = ControlCampo(QStringLiteral("NumeroDocumento")))
        documento->SetOnExit([this](TComponent *) {
            // Leaving the field in order to cancel skips the check; otherwise a wrong reference
            // would keep the user from abandoning the record.
            if (!SaliendoPorCancelar() && !ValidacionDatosOK(QStringLiteral("NumeroDocumento")))
                Abort();
        });
    for (const TGrupoAnalisisNC &grupo : GruposAnalisisNC)
        if (TControl *edit = ControlCampo(QString::fromLatin1(grupo.Campo)))
            edit->SetOnExit([this, campo = QString::fromLatin1(grupo.Campo)](TComponent *) {
                if (!SaliendoPorCancelar() && !ValidacionDatosOK(campo))
                    Abort();
            });
    // Gives every button pbGenerarInforme as its click handler, which tells the two resolve
    // buttons apart by Sender.
    const auto boton = [this](const char *Nombre, const char *Caption, const char *Hint, int x) {
        return Add<TSpeedButton>(PanelControl, QString::fromLatin1(Nombre), TBounds{x, 4, 110, 25},
                                 [this, Caption, Hint](TSpeedButton &s) {
                                     s.SetCaption(QString::fromUtf8(Caption));
                                     s.SetHint(QString::fromUtf8(Hint));
                                     s.SetOnClick([this](TComponent *Sender) { pbGenerarInforme(Sender); });
                                 });
    };
    // The buttons start 40 to the right of the navigator; being 110 wide and 114 apart, they leave
    // gaps of 4.
    const int x = PanelNavegador->Left() + PanelNavegador->Width() + 40;
    pbGenerar_Inutilidad = boton("pbGenerar_Inutilidad", "NC Inutilidad",
                                 "Resolver el Informe generando otro de No Conformidad de Inutilidad", x);
    pbGenerar2_Recuperable = boton("pbGenerar2_Recuperable", "NC Recuperable",
                                   "Resolver el Informe generando otro de No Conformidad de Recuperable", x + 114);
    pbImprimir = boton("pbImprimir", "Imprimir", "Imprimir el documento actual", x + 228);
    // Replaces the handler set by boton. Without this line a click on the print button would
    // resolve the report as "Inutilidad", the case for any sender other than
    // pbGenerar2_Recuperable.
    pbImprimir->SetOnClick([this](TComponent *Sender) { pbImprimirClick(Sender); });
    EditOrigenDropDown(nullptr);
}

void TfCALINCON::pbImprimirClick(TComponent *)
{
    if (Table1->IsEmpty())
        return;
    // Both ends receive the same number, and below the same date, so the range covers just the
    // current report.
    InformeNCDesde = InformeNCHasta = Table1->FieldByName(QStringLiteral("NumeroInforme"))->AsString();
    FechaInformeNCDesde = FechaInformeNCHasta =
        Table1->FieldByName(QStringLiteral("Fecha"))->AsDateTime().date().toString(QStringLiteral("dd/MM/yyyy"));
    TForm *listado = nullptr;
    // The listing is found by its registered class name, so this form does not depend on its
    // header. The parameters above must be written first, because the listing takes them when it
    // is opened.
    LlamarPrograma(ClaseFormRegistrada(QStringLiteral("fCALILDNC")), listado, QStringLiteral("fCALILDNC"),
                   QStringLiteral("Create"));
}

bool TfCALINCON::PuedeRevocarResueltos()
{
    // With no data module the answer is false, so resolved reports stay locked rather than open.
    return ModuloDatos &&
           ModuloDatos->EsProcesoAutorizado(SesionAplicacion.CodigoUsuario,
                                            QStringLiteral("Revocar Informes de No Conformidad Resueltos"));
}

void TfCALINCON::EditOrigenDropDown(TComponent *)
{
    // Gives null both when the field has no control and when its control is not a data combo; the
    // list is then left as it is.
    auto *origen = dynamic_cast<TDBComboBox *>(ControlCampo(QStringLiteral("Origen")));
    if (!origen || !ModuloDatos)
        return;
    // The module returns the entries as one string separated by CR LF. Skipping empty parts keeps
    // a trailing separator from adding a blank entry: "Cliente\r\nInterno\r\n" gives two items,
    // not three.
    origen->SetItems(ModuloDatos
                         ->ListaParaComboBox(QStringLiteral("NOCONFM"), QStringLiteral("Origen"),
                                             QStringLiteral("Cliente;Proveedor;Interno;Inspeccion"), QString(),
                                             QString())
                         .split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
}

bool TfCALINCON::ValidacionDatosOK(const QString &Campo)
{
    const TDataSetState estado = Table1->State();
    // Outside edit and insert there is nothing to store and the fields could not be written, so
    // the record passes unchecked.
    if (estado != TDataSetState::dsEdit && estado != TDataSetState::dsInsert)
        return true;
    const bool todo = Campo.isEmpty();
    // Quantity and article are copied from the document only when a single field is being checked.
    // The check before storing just verifies that the document exists, so it does not overwrite
    // values the user corrected after leaving the field.
    const bool conArgumento = !todo;
    const auto campo = [this](const char *Nombre) { return Table1->FieldByName(QString::fromLatin1(Nombre)); };
    // Copies a column only if the row has it and it is not null. An empty row, as from a lookup
    // that found nothing, thus leaves the field with its present value.
    const auto tomar = [&campo](const char *Nombre, const QVariantMap &Fila, const char *Columna) {
        const QVariant valor = Fila.value(QString::fromLatin1(Columna));
        if (valor.isValid() && !valor.isNull())
            campo(Nombre)->SetValue(valor);
    };
    // Returns false so that a section can warn and fail in one assignment. No later section sets
    // ok back to true, so one warning is enough to refuse the record.
    const auto aviso = [](const char *Texto) {
        MensajeAviso(QString::fromUtf8(Texto));
        return false;
    };
    bool ok = true;
    const QString documento = campo("NumeroDocumento")->AsString().trimmed();
    // Text that is not a number converts to 0, so an incomplete reference searches for number 0
    // instead of raising an error.
    const auto parte = [&documento](const char *Parte) {
        return ParteReferenciaDocumento(QString::fromLatin1(Parte), documento).toLongLong();
    };
    // Kept as a function so that the query runs only once the reference is known to name an order.
    const auto operacion = [&parte] {
        return FilaCalidad(QStringLiteral("SELECT Cantidad, CodigoComponente FROM OORDEN WHERE NumeroOrden = ? AND "
                                          "NumeroSecuencia = ?"),
                           {parte("OF"), parte("SEC")});
    };
    if ((todo || Campo == u"NumeroDocumento") && !documento.isEmpty()) {
        if (documento.startsWith(u"OF:")) {
            if (conArgumento)
                tomar("CodigoCuenta",
                      FilaCalidad(QStringLiteral("SELECT CodigoCliente FROM ORDEN WHERE Numero = ?"), {parte("OF")}),
                      "CodigoCliente");
            const QVariantMap fila = operacion();
            if (fila.isEmpty()) {
                ok = aviso("¡No existe la Secuencia de la Orden de Fabricación!");
            } else if (conArgumento) {
                tomar("Cantidad", fila, "Cantidad");
                tomar("CodigoArticulo", fila, "CodigoComponente");
                // The pieces the operation's counted work reports have finished are not non-conforming.
                const double terminada = CantidadTerminadaOperacion(parte("OF"), parte("SEC"));
                // Reads back the quantity just taken from the operation, so it must follow that
                // copy. With 100 pieces ordered and 60 finished the field becomes 40; with 100 or
                // more finished it stays at 100, so the subtraction cannot give zero or a negative
                // quantity.
                const double cantidad = campo("Cantidad")->AsFloat();
                if (cantidad > terminada)
                    campo("Cantidad")->SetAsFloat(cantidad - terminada);
            }
        } else if (documento.startsWith(u"II:")) {
            // An inspection report supplies only its defective pieces as the quantity; account and
            // article are left to the user.
            const QVariantMap fila = FilaCalidad(
                QStringLiteral("SELECT CantidadDefectuosas FROM INSPECC WHERE NumeroInforme = ?"), {parte("II")});
            if (fila.isEmpty())
                ok = aviso("¡No existe el Informe de Inspección!");
            else if (conArgumento)
                tomar("Cantidad", fila, "CantidadDefectuosas");
        } else if (documento.startsWith(u"RE:") || documento.startsWith(u"AL:")) {
            // Receipts and delivery notes share this branch: the flag picks the tables, the key
            // and the warning, while the line part is called "Lin" in both.
            const bool entrada = documento.startsWith(u"RE:");
            const qint64 numero = parte(entrada ? "RE" : "AL");
            const qint64 linea = ParteReferenciaDocumento(QStringLiteral("Lin"), documento).toLongLong();
            // Both queries rename their column to Cuenta, so one copy serves the supplier of a
            // receipt and the customer of a delivery note.
            tomar("CodigoCuenta",
                  FilaCalidad(entrada ? QStringLiteral("SELECT CodigoProveedor AS Cuenta FROM ENTRADA WHERE "
                                                       "NumeroRegistro = ?")
                                      : QStringLiteral("SELECT CodigoCliente AS Cuenta FROM ALBARAN WHERE "
                                                       "NumeroAlbaran = ?"),
                              {numero}),
                  "Cuenta");
            const QVariantMap fila = FilaCalidad(
                entrada ? QStringLiteral("SELECT Cantidad, CodigoArticulo FROM LENTRADA WHERE NumeroRegistro = ? AND "
                                         "Linea = ?")
                        : QStringLiteral("SELECT Cantidad, CodigoArticulo FROM LALBARAN WHERE NumeroAlbaran = ? AND "
                                         "Linea = ?"),
                {numero, linea});
            if (fila.isEmpty()) {
                ok =
                    aviso(entrada ? "¡No existe la Linea del Registro de Entrada!" : "¡No existe la Linea de Albarán!");
            } else if (conArgumento) {
                tomar("Cantidad", fila, "Cantidad");
                tomar("CodigoArticulo", fila, "CodigoArticulo");
            }
        }
    }
    if (todo || Campo == u"CodigoCuenta") {
        const qint64 cuenta = campo("CodigoCuenta")->AsString().toLongLong();
        // Only the origin "Proveedor" looks in the suppliers; every other origin, including
        // "Interno" and a typed one, looks in the customers. An account that is empty or not a
        // number converts to 0 and is not checked.
        const bool proveedor = campo("Origen")->AsString() == u"Proveedor";
        if (cuenta != 0 && ModuloDatos &&
            !ModuloDatos->ExisteRegistroSinTabla(proveedor ? QStringLiteral("PROVEEDR") : QStringLiteral("CLIENTE"),
                                                 QString::number(cuenta)))
            ok = aviso("¡No existe la Cuenta!");
    }
    if (todo || Campo == u"CodigoArticulo") {
        const QString articulo = campo("CodigoArticulo")->AsString().trimmed();
        // The article field may hold a reference to an order operation instead of an article code,
        // and then the operation has to exist.
        if (articulo.startsWith(u"OF:")) {
            if (FilaCalidad(QStringLiteral("SELECT NumeroOrden FROM OORDEN WHERE NumeroOrden = ? AND "
                                           "NumeroSecuencia = ?"),
                            {ParteReferenciaDocumento(QStringLiteral("OF"), articulo).toLongLong(),
                             ParteReferenciaDocumento(QStringLiteral("SEC"), articulo).toLongLong()})
                    .isEmpty())
                ok = aviso("¡No existe la Secuencia de la Orden de Fabricación!");
        } else if (!articulo.isEmpty()) {
            QString codigo;
            // On success the field is rewritten with the code the lookup hands back, which may
            // differ from what was typed. A missing warehouse module counts as an unknown article,
            // whereas the account and group checks are skipped without their module.
            if (MDAlmacen && MDAlmacen->ExisteCodigoArticulo(articulo, codigo))
                campo("CodigoArticulo")->SetAsString(codigo);
            else
                ok = aviso("¡No existe el Artículo!");
        }
    }
    for (const TGrupoAnalisisNC &grupo : GruposAnalisisNC) {
        const QString codigo = campo(grupo.Campo)->AsString().trimmed();
        // An empty group is accepted; only a code that has been filled in must exist in GRANALIS.
        if ((todo || Campo == QLatin1String(grupo.Campo)) && !codigo.isEmpty() && ModuloDatos &&
            !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("GRANALIS"), codigo))
            ok = aviso(grupo.Aviso);
    }
    return ok;
}

void TfCALINCON::ComprobarRegistro()
{
    // The empty name asks for all the sections. It runs before the renumbering, so a refused
    // record keeps its number.
    if (!ValidacionDatosOK(QString()))
        Abort();
    // A number another workstation stored meanwhile gives way to the next free one.
    if (Table1->State() == TDataSetState::dsInsert && ModuloDatos) {
        TField *numero = Table1->FieldByName(QStringLiteral("NumeroInforme"));
        // Limited to inserts because an edited report finds its own number in the table and would
        // be given a new one.
        if (ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("NOCONFM"), numero->AsString()))
            numero->SetAsInteger(SiguienteInformeNC());
    }
}

void TfCALINCON::ComprobarEliminacion()
{
    // The same rule as the edit guard in the constructor, repeated because deleting does not pass
    // through BeforeEdit.
    if (Table1->FieldByName(QStringLiteral("Situacion"))->AsString() == u"Resuelto" && !PuedeRevocarResueltos()) {
        MensajeInformacion(QStringLiteral("No es posible eliminar el Informe de No Conformidad Nº: ") +
                           Table1->FieldByName(QStringLiteral("NumeroInforme"))->AsString() +
                           QStringLiteral(" por estar resuelto."));
        Abort();
    }
}

void TfCALINCON::pbGenerarInforme(TComponent *Sender)
{
    // Resolving works on the stored report by its number, so a record still being edited or
    // inserted is left alone.
    if (Table1->IsEmpty() || Table1->State() != TDataSetState::dsBrowse)
        return;
    const int numero = Table1->FieldByName(QStringLiteral("NumeroInforme"))->AsInteger();
    const int nuevo = ResolverInformeNC(
        numero, Sender == pbGenerar2_Recuperable ? QStringLiteral("Recuperable") : QStringLiteral("Inutilidad"),
        PuedeRevocarResueltos());
    // The reports are changed by ResolverInformeNC and not through Table1, so the table has to be
    // reread before the new number can be found in it.
    TModuloDatos::RefrescarTabla(Table1);
    // A result of 0 means no new report, and the form then returns to the one it was on; numero
    // was read earlier because the refresh may move the cursor.
    Table1->FindKey({nuevo ? nuevo : numero});
    EditOrigenDropDown(nullptr);
}

} // namespace qvn
