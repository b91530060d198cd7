// The customer master's page "Indicadores" and its list of queries: the
// figures of IndicadoresCliente.h shown and broken down, and the query
// programs, dashboard and web CRM pages opened on the customer.
#include "Factclie.h"
#include "IndicadoresCliente.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNTable.h>
#include <genew/maestros/ConsultasMaestro.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/ModuloDatosComandos.h>
#include <genew/modulo/SesionAplicacion.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/ui/StdCtrls.h>
#include <sales/MDFacturacion.h>
#include <sales/SentenciasVentas.h>
#include <warehouse/VisoresAlmacen.h>

#include <QStyle>
#include <QUrlQuery>

namespace qvn {

namespace {

// The Entrada text of each row does two jobs: EntradasConsultas shows it in the list, and
// AbrirConsulta compares it to find the row again. The click handlers at the end of the file
// repeat these texts as literals, so a renamed entry must be renamed there too. Codigo, Desde,
// Hasta and Marcado are placeholders, not values. Codigo stands in both the "Desde" and the
// "Hasta" customer edit, which narrows the range to one customer.
const QList<TConsultaMaestro> &ConsultasCliente()
{
    using enum TValorConsulta;
    // The sales queries name their date range "Fecha" whatever the document.
    static const QList<TConsultaMaestro> consultas{
        {"Consulta de Ofertas",
         "Consulta de Ofertas a Cliente",
         "fOCLICOFE",
         {{"EditDesdeCliente", Codigo},
          {"EditHastaCliente", Codigo},
          {"EditDesdeFOferta", Desde},
          {"EditHastaFOferta", Hasta},
          {"Solicitadas", Marcado},
          {"Ofertadas", Marcado},
          {"Resueltas", Marcado},
          {"Sustituidas", Marcado}},
         "pbAplicarClick",
         {{"PorFechaOferta", Marcado}}},
        {"Consulta de Visitas",
         "Consulta de Visitas",
         "fOCLICVIS",
         {{"EditDesdeCliente", Codigo},
          {"EditHastaCliente", Codigo},
          {"EditDesdeFecha", Desde},
          {"EditHastaFecha", Hasta}},
         "pbAplicarClick",
         {{"PorFechaVisita", Marcado}}},
        {"Consulta de Pedidos",
         "Consulta de Pedidos de Cliente",
         "fPEDICPED",
         {{"EditDesdeCliente", Codigo},
          {"EditHastaCliente", Codigo},
          {"EditDesdeFecha", Desde},
          {"EditHastaFecha", Hasta}},
         "pbAplicarClick",
         {{"PorFechaPedido", Marcado}}},
        {"Consulta de Albaranes",
         "Consulta de Albaranes",
         "fFACTCALB",
         {{"EditDesdeCliente", Codigo},
          {"EditHastaCliente", Codigo},
          {"EditDesdeFecha", Desde},
          {"EditHastaFecha", Hasta}},
         "pbAplicarClick",
         {{"PorFechaAlbaran", Marcado}, {"Pendientes", Marcado}, {"Facturados", Marcado}}},
        {"Consulta de Facturas",
         "Consulta de Facturas",
         "fFACTCFAC",
         {{"EditDesdeCliente", Codigo},
          {"EditHastaCliente", Codigo},
          {"EditDesdeFecha", Desde},
          {"EditHastaFecha", Hasta}},
         "pbAplicarClick",
         {{"PorFechaFactura", Marcado}, {"Contabilizadas", Marcado}, {"SinContabilizar", Marcado}}},
    };
    // The list is built on the first call and lives until the program ends, so the reference stays
    // valid for every caller.
    return consultas;
}

// Both the text shown in the list and the key AbrirConsulta compares, kept in one constant so that
// the two cannot drift apart.
const char *const CentroControl = "Centro de Control";

// Entrada is the text listed and searched for; Codigo and Pagina become the two items of the
// address's query part. The texts are UTF-8 with accents, so they have to be converted with
// fromUtf8 and not as Latin-1.
struct TPaginaCRM
{
    const char *Entrada, *Codigo, *Pagina;
};

// The order here is the order in the list. Codigo and Pagina are equal in every row but the first,
// where "CM_Cliente" goes with "SeguimientoClienteCRM", so neither can be derived from the other.
const TPaginaCRM PaginasCRM[] = {
    {"Análisis del Cliente (CRM)", "CM_Cliente", "SeguimientoClienteCRM"},
    {"Consulta de Asuntos (CRM)", "ConsultaAsuntosEntidadCRM", "ConsultaAsuntosEntidadCRM"},
    {"Consulta de Visitas (CRM)", "ConsultaVisitasEntidadVinculadasCRM", "ConsultaVisitasEntidadVinculadasCRM"},
    {"Consulta de Interacciones (CRM)", "ConsultaInteraccionesEntidadCRM", "ConsultaInteraccionesEntidadCRM"},
    {"Consulta de Proyectos (CRM)", "ConsultaProyectosCRM", "ConsultaProyectosCRM"},
    {"Consulta de Contratos SLA (CRM)", "ConsultaContratosSLAClienteCRM", "ConsultaContratosSLAClienteCRM"},
    {"Consulta de Peticiones de Servicio (CRM)", "ConsultaSolicitudesSoporteEntidadCRM",
     "ConsultaSolicitudesSoporteEntidadCRM"},
};

// The customer's page on the web CRM's server (setting "ServidorWebCRM").
QString DireccionCRM(const TPaginaCRM &Pagina)
{
    // The path added begins with a slash, so the setting is expected to hold the scheme and server
    // without one at its end. The customer is not part of this address: AbrirConsulta hands it
    // over separately.
    QUrl direccion(LeerValorArchivoINI(QString(), SeccionConfiguracion, QStringLiteral("ServidorWebCRM"),
                                       QStringLiteral("http://localhost")) +
                   QStringLiteral("/es-ES/Users/Clientes/Index"));
    // For the first row of PaginasCRM the query part becomes
    // codigo=CM_Cliente&pagina=SeguimientoClienteCRM, and the fragment "Dashboard" follows it.
    QUrlQuery claves;
    claves.addQueryItem(QStringLiteral("codigo"), QString::fromUtf8(Pagina.Codigo));
    claves.addQueryItem(QStringLiteral("pagina"), QString::fromUtf8(Pagina.Pagina));
    direccion.setQuery(claves);
    direccion.setFragment(QStringLiteral("Dashboard"));
    return direccion.toString();
}

} // namespace

// Built from the same tables that AbrirConsulta searches, so each text listed has its branch
// there. The result is the five query programs, the control centre at index 5 and the seven CRM
// pages, 13 entries in all. A row added to either table appears in the list by itself.
QStringList TfFACTCLIE::EntradasConsultas()
{
    QStringList entradas;
    for (const TConsultaMaestro &c : ConsultasCliente())
        entradas << QString::fromUtf8(c.Entrada);
    entradas << QString::fromUtf8(CentroControl);
    for (const TPaginaCRM &p : PaginasCRM)
        entradas << QString::fromUtf8(p.Entrada);
    return entradas;
}

// Must run after the other controls of Panel3 exist, because their positions decide where this
// group starts.
void TfFACTCLIE::CrearAccesoConsultas()
{
    // Finds the right edge of the rightmost control. Qt's right() is left + width - 1, so a
    // control at 100 with a width of 25 gives 124 and the label starts at 132. Only direct
    // children count, since the coordinates of deeper ones refer to another parent. An empty panel
    // leaves x at 4.
    int x = 4;
    for (const QWidget *w : Panel3->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        x = std::max(x, w->geometry().right() + 8);
    Etiqueta(Panel3, QStringLiteral("Consultas"), TBounds{x, 8, 70, 17}, QStringLiteral("Consultas"));
    // The drop-down style allows no typing, so Text() is one of the entries and can serve as the
    // key in AbrirConsulta. The items must be set before index 0 can be selected. The signal
    // activated is also emitted when the user picks the entry already shown, which opens that
    // query again.
    cbAccesoConsultas =
        Add<TComboBox>(Panel3, QStringLiteral("cbAccesoConsultas"), TBounds{x + 72, 5, 280, 23}, [this](TComboBox &c) {
            c.SetItems(EntradasConsultas());
            c.SetStyle(TComboBoxStyle::csDropDownList);
            c.SetItemIndex(0);
        });
    // Opened as soon as the user chooses an entry, not when code sets the list.
    QObject::connect(cbAccesoConsultas, &QComboBox::activated, cbAccesoConsultas,
                     [this] { cbAccesoConsultasChange(cbAccesoConsultas); });
    // Opens the entry shown without going through the list, so the first entry, selected from the
    // start, is one click away. Its x follows from the combo box: 72 + 280 + 2 = 354.
    pbIrAConsulta = Add<TSpeedButton>(Panel3, QStringLiteral("pbIrAConsulta"), TBounds{x + 354, 4, 25, 25},
                                      [this](TSpeedButton &s) {
                                          s.SetHint(QStringLiteral("Ir a la consulta seleccionada"));
                                          s.SetGlyph(Glifo(QStyle::SP_ArrowRight));
                                          s.SetOnClick([this](TComponent *Sender) { pbIrAConsultaClick(Sender); });
                                      });
}

// Lays out the page in two groups, risks and documents, and stores each control created in its
// member for CalcularIndicadores to fill. The edit and label of LimiteRiesgo must already exist,
// because they are moved here and used without a null test.
void TfFACTCLIE::CrearIndicadores()
{
    TTabSheet *pagina = Pagina(QStringLiteral("PagIndicadores"));
    // Accion is a pointer to a member function of this class. The click handler captures it by
    // value, because the handler outlives this call and its local variables.
    const auto boton = [this](QWidget *Padre, const char *Nombre, const TBounds &Posicion, const char *Titulo,
                              const char *Consejo, auto Accion) {
        return Add<TSpeedButton>(Padre, QString::fromUtf8(Nombre), Posicion, [&](TSpeedButton &s) {
            s.SetCaption(QString::fromUtf8(Titulo));
            s.SetHint(QString::fromUtf8(Consejo));
            s.setToolButtonStyle(Qt::ToolButtonTextOnly);
            s.SetOnClick([this, Accion](TComponent *Sender) { (this->*Accion)(Sender); });
        });
    };
    // Reuses boton with an empty caption and then switches from text only to icon only, or the
    // glyph would not show. The fixed x of 492 lies just right of the total panels, which end at
    // 335 + 150 = 485.
    const auto verDesglose = [&](QWidget *Padre, const char *Nombre, int y, const char *Consejo,
                                 void (TfFACTCLIE::*Accion)(TComponent *)) {
        TSpeedButton *b = boton(Padre, Nombre, TBounds{492, y, 25, 23}, "", Consejo, Accion);
        b->SetGlyph(Glifo(QStyle::SP_FileDialogContentsView));
        b->setToolButtonStyle(Qt::ToolButtonIconOnly);
        return b;
    };
    const auto panel = [this](QWidget *Padre, const char *Nombre, const TBounds &Posicion) {
        return Add<TPanel>(Padre, QString::fromUtf8(Nombre), Posicion,
                           [](TPanel &p) { p.SetBevelOuter(TBevelCut::bvLowered); });
    };
    pbCalcular_Indicadores =
        boton(pagina, "pbCalcular_Indicadores", TBounds{8, 8, 240, 27}, "Calcular Todos los Indicadores",
              "Calcular Todos los Indicadores", &TfFACTCLIE::pbCalcular_IndicadoresClick);

    gbValorFacturablePlan = Add<TGroupBox>(pagina, QStringLiteral("gbValorFacturablePlan"), TBounds{8, 44, 600, 118},
                                           [](TGroupBox &g) { g.SetCaption(QStringLiteral("Riesgos")); });
    // The limit is the record's own edit, moved into its group.
    const std::pair<TControl *, QRect> limite[] = {
        {dynamic_cast<TControl *>(FindComponent(QStringLiteral("LabelLimiteRiesgo"))), QRect(12, 27, 228, 17)},
        {ControlCampo(QStringLiteral("LimiteRiesgo")), QRect(245, 24, 140, 23)}};
    // setParent hides a widget and its coordinates then refer to the new parent, so the geometry
    // is set afterwards and show() is needed to make it visible again. It remains the one edit of
    // the field; no second copy of the limit has to be kept in step.
    for (const auto &[control, posicion] : limite) {
        QWidget *w = control->Widget();
        w->setParent(gbValorFacturablePlan);
        w->setGeometry(posicion);
        w->show();
    }
    // The label sits 3 pixels lower than y to line up with the text of the 23 pixel high panel
    // beside it.
    const auto fila = [&](QWidget *Padre, const QString &Sufijo, int y, const QString &Titulo) {
        Etiqueta(Padre, Sufijo, TBounds{12, y + 3, 238, 17}, Titulo);
    };
    fila(gbValorFacturablePlan, QStringLiteral("RiesgoCurso"), 52, QStringLiteral("Riesgo en Curso"));
    EditRiesgoCurso = panel(gbValorFacturablePlan, "EditRiesgoCurso", TBounds{245, 52, 140, 23});
    fila(gbValorFacturablePlan, QStringLiteral("RiesgoDiferencia"), 80, QStringLiteral("Diferencia"));
    EditRiesgoDiferencia = panel(gbValorFacturablePlan, "EditRiesgoDiferencia", TBounds{245, 80, 140, 23});
    pbVer_DesgloseRiesgoEnCurso =
        verDesglose(gbValorFacturablePlan, "pbVer_DesgloseRiesgoEnCurso", 52, "Ver Desglose del Riesgo en Curso",
                    &TfFACTCLIE::pbVer_DesgloseRiesgoEnCursoClick);
    // The risk row has no count column and its panel ends at 245 + 140 = 385, so the button moves
    // left from 492 to 391. Unlike the document buttons it is not hidden here: its handler needs
    // only the current customer, not a calculated figure.
    pbVer_DesgloseRiesgoEnCurso->SetLeft(391);
    pbCalcular2_IndicadorRiesgos =
        boton(gbValorFacturablePlan, "pbCalcular2_IndicadorRiesgos", TBounds{500, 24, 88, 25}, "Calcular",
              "Calcular los Indicadores de Riesgos", &TfFACTCLIE::pbCalcular2_IndicadorRiesgosClick);

    gbDocumentosPendientes =
        Add<TGroupBox>(pagina, QStringLiteral("gbDocumentosPendientes"), TBounds{8, 170, 600, 160},
                       [](TGroupBox &g) { g.SetCaption(QStringLiteral("Documentos Pendientes")); });
    Etiqueta(gbDocumentosPendientes, QStringLiteral("ImporteTotal"), TBounds{335, 20, 150, 17},
             QStringLiteral("Importe Total"));
    // PanelNumero, PanelTotal and Desglose point to the class's own member pointers, so the loop
    // below can store each new control in the right member.
    struct TFilaDocumentos
    {
        const char *Titulo, *Numero, *Total, *Boton, *Consejo;
        TPanel **PanelNumero, **PanelTotal;
        TSpeedButton **Desglose;
    };
    const TFilaDocumentos filas[] = {
        {"Ofertas Pendientes de Aceptar", "EditOfertasPendientesAceptar", "EditTotalOfertasPendientesAceptar",
         "pbVer_DesgloseOfertasPendientesAceptar", "Ver Desglose de las Ofertas Pendiente de Aceptar",
         &EditOfertasPendientesAceptar, &EditTotalOfertasPendientesAceptar, &pbVer_DesgloseOfertasPendientesAceptar},
        {"Pedidos Pendientes de Enviar", "EditPedidosPendientesEnviar", "EditTotalPedidosPendientesEnviar",
         "pbVer_DesglosePedidosPendientesEnviar", "Ver Desglose de los Pedidos Pendientes de Enviar",
         &EditPedidosPendientesEnviar, &EditTotalPedidosPendientesEnviar, &pbVer_DesglosePedidosPendientesEnviar},
        {"Albaranes Pendientes de Facturar", "EditAlbaranesPendientesFacturar", "EditTotalAlbaranesPendientesFacturar",
         "pbVer_DesgloseAlbaranesPendientesFacturar", "Ver Desglose de los Albaranes Pendientes de Facturar",
         &EditAlbaranesPendientesFacturar, &EditTotalAlbaranesPendientesFacturar,
         &pbVer_DesgloseAlbaranesPendientesFacturar},
        {"Facturas Realizadas", "EditFacturasRealizadas", "EditTotalFacturasRealizadas",
         "pbVer_DesgloseFacturasRealizadas", "Ver Desglose de las Facturas Realizadas", &EditFacturasRealizadas,
         &EditTotalFacturasRealizadas, &pbVer_DesgloseFacturasRealizadas},
    };
    // The rows start at 40, 68, 96 and 124; the last one ends at 147, inside the group's height of
    // 160. A fifth row would need a taller group.
    int y = 40;
    for (const TFilaDocumentos &f : filas) {
        // mid(4) drops "Edit" from the panel's name to name the label: "EditFacturasRealizadas"
        // gives "FacturasRealizadas". All four breakdown buttons share one handler, which tells
        // them apart by Sender, and each stays hidden until CalcularIndicadores has its figure.
        fila(gbDocumentosPendientes, QString::fromUtf8(f.Numero).mid(4), y, QString::fromUtf8(f.Titulo));
        *f.PanelNumero = panel(gbDocumentosPendientes, f.Numero, TBounds{254, y, 74, 23});
        *f.PanelTotal = panel(gbDocumentosPendientes, f.Total, TBounds{335, y, 150, 23});
        *f.Desglose = verDesglose(gbDocumentosPendientes, f.Boton, y, f.Consejo,
                                  &TfFACTCLIE::pbVer_DesgloseOfertasPendientesAceptarClick);
        (*f.Desglose)->SetVisible(false);
        y += 28;
    }
    pbCalcular2_IndicadoresDocumentosPendientes =
        boton(gbDocumentosPendientes, "pbCalcular2_IndicadoresDocumentosPendientes", TBounds{500, 14, 88, 25},
              "Calcular", "Calcular los Indicadores de los Documentos en estado Pendiente",
              &TfFACTCLIE::pbCalcular2_IndicadoresDocumentosPendientesClick);
}

void TfFACTCLIE::pbCalcular_IndicadoresClick(TComponent *)
{
    // The mode is compared as exact text in CalcularIndicadores; a misspelt one would empty the
    // panels and calculate nothing.
    CalcularIndicadores(QStringLiteral("Todos"));
}

void TfFACTCLIE::pbCalcular2_IndicadorRiesgosClick(TComponent *)
{
    CalcularIndicadores(QStringLiteral("Riesgos"));
}

void TfFACTCLIE::pbCalcular2_IndicadoresDocumentosPendientesClick(TComponent *)
{
    CalcularIndicadores(QStringLiteral("Documentos Pendientes"));
}

// All ten panels are emptied before anything is tested, so no figure of an earlier customer is
// left beside the current one when the method returns early or a calculation fails. It also means
// that calculating only the risks blanks the document figures, and the other way round. The
// breakdown buttons are only ever shown here, never hidden.
void TfFACTCLIE::CalcularIndicadores(const QString &Modo)
{
    for (TPanel *p :
         {EditRiesgoCurso, EditRiesgoDiferencia, EditOfertasPendientesAceptar, EditTotalOfertasPendientesAceptar,
          EditPedidosPendientesEnviar, EditTotalPedidosPendientesEnviar, EditAlbaranesPendientesFacturar,
          EditTotalAlbaranesPendientesFacturar, EditFacturasRealizadas, EditTotalFacturasRealizadas})
        p->SetCaption(QString());
    const bool todos = Modo == u"Todos";
    if ((!todos && Modo != u"Riesgos" && Modo != u"Documentos Pendientes") || !ModuloDatos || !Table1->Active() ||
        Table1->IsEmpty())
        return;
    const qint64 codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsLargeInt();
    const auto importe = [](const Decimal &Valor) {
        return DisplayFloat(SesionAplicacion.PlantillasNumericas[3], Valor) + u' ';
    };
    // The caller must keep the returned guard in a named variable; a discarded one would send
    // "OFF" at once. The guard closes the message on every way out of the block, an exception
    // included.
    const auto progreso = [](const char *Titulo) {
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), QString::fromUtf8(Titulo), QStringLiteral("Calculando..."));
        return OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), QString(), QString()); });
    };
    if (todos || Modo == u"Documentos Pendientes") {
        // Lives until the end of this block, so the first progress message is closed before the
        // one for the risks opens.
        const auto cerrar = progreso("Calculo Datos Cliente");
        // The order inside each array matters: count panel, amount panel, breakdown button. The
        // loop casts the first two to TPanel without a check.
        const std::pair<TIndicadorCliente (*)(qint64), std::array<TControl *, 3>> figuras[] = {
            {OfertasPendientesAceptar,
             {EditOfertasPendientesAceptar, EditTotalOfertasPendientesAceptar, pbVer_DesgloseOfertasPendientesAceptar}},
            {PedidosPendientesEnviar,
             {EditPedidosPendientesEnviar, EditTotalPedidosPendientesEnviar, pbVer_DesglosePedidosPendientesEnviar}},
            {AlbaranesPendientesFacturar,
             {EditAlbaranesPendientesFacturar, EditTotalAlbaranesPendientesFacturar,
              pbVer_DesgloseAlbaranesPendientesFacturar}},
            {FacturasRealizadas,
             {EditFacturasRealizadas, EditTotalFacturasRealizadas, pbVer_DesgloseFacturasRealizadas}},
        };
        for (const auto &[figura, controles] : figuras) {
            // The figures are calculated and shown one by one, so if one throws, those before it
            // stay on the page and the buttons not yet shown stay hidden.
            const TIndicadorCliente indicador = figura(codigo);
            static_cast<TPanel *>(controles[0])->SetCaption(QString::number(indicador.Documentos) + u' ');
            static_cast<TPanel *>(controles[1])->SetCaption(importe(indicador.Importe));
            controles[2]->SetVisible(true);
        }
        // The invoices of the notes are one step away from them.
        pbVer_DesgloseFacturasRealizadas->SetVisible(true);
    }
    // Without the sales module the risk panels simply stay empty, while the document figures above
    // do not depend on it.
    if ((todos || Modo == u"Riesgos") && MDFacturacion) {
        const auto cerrar = progreso("Calculo Riesgos");
        const Decimal riesgo = MDFacturacion->RiesgoEnCurso(int(codigo));
        EditRiesgoCurso->SetCaption(importe(riesgo));
        EditRiesgoDiferencia->SetCaption(importe(DiferenciaRiesgoCliente(riesgo)));
    }
}

// Takes the limit from the current record and the default from the sales parameters, and leaves
// the choice between them to DiferenciaRiesgo. MDFacturacion is used without a test, so the caller
// must have checked it, as CalcularIndicadores does.
Decimal TfFACTCLIE::DiferenciaRiesgoCliente(const Decimal &Riesgo) const
{
    return DiferenciaRiesgo(ventas::Importe(Table1->FieldByName(QStringLiteral("LimiteRiesgo"))->Value()),
                            ventas::Importe(MDFacturacion->Parametro(QStringLiteral("LimiteRiesgoPorDefecto"))),
                            Riesgo);
}

void TfFACTCLIE::pbVer_DesgloseRiesgoEnCursoClick(TComponent *)
{
    // Works from the record alone, so the breakdown can be opened before the risk has been
    // calculated.
    if (MDFacturacion && Table1->Active() && !Table1->IsEmpty())
        MDFacturacion->VerDetalleRiesgoEnCurso(Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger());
}

// Serves all four document buttons, not just the one it is named after. A Sender that is none of
// them does nothing.
void TfFACTCLIE::pbVer_DesgloseOfertasPendientesAceptarClick(TComponent *Sender)
{
    if (!Table1->Active() || Table1->IsEmpty())
        return;
    // Read at the click, so the breakdown is that of the customer now on screen, even if the
    // panels were calculated earlier.
    const int codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsInteger();
    if (Sender == pbVer_DesgloseOfertasPendientesAceptar)
        VerDetalleOfertasPendientesCliente(codigo);
    else if (Sender == pbVer_DesglosePedidosPendientesEnviar)
        VerDetallePedidosPendientesCliente(codigo);
    else if (Sender == pbVer_DesgloseAlbaranesPendientesFacturar)
        VerDetalleAlbaranesPendientesCliente(codigo);
    else if (Sender == pbVer_DesgloseFacturasRealizadas)
        VerDetalleFacturasCliente(codigo);
}

// Looks the text up in the query programs, then the control centre, then the CRM pages. Only the
// first kind yields a form; the other two return nullptr even when they opened something, so
// nullptr is no sign of failure. A text found nowhere does nothing and shows no message.
TForm *TfFACTCLIE::AbrirConsulta(const QString &Entrada)
{
    if (!Table1->Active() || Table1->IsEmpty() || !ModuloDatos)
        return nullptr;
    const QString codigo = Table1->FieldByName(QStringLiteral("Codigo"))->AsString();
    for (const TConsultaMaestro &c : ConsultasCliente())
        if (Entrada == c.Entrada)
            return AbrirConsultaMaestro(c, codigo);
    // The right is asked for under "Centro de Control del Cliente", which is not the text of the
    // list entry; without it nothing opens. The file name is quoted because the directory may
    // contain spaces, and the directory must end in a separator. The variables go one per line:
    // customer 123 gives "Var?CodigoCliente=123", then a line break and the ledger account in
    // "Var?CodigoCuenta=".
    if (Entrada == CentroControl) {
        if (ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                                  QStringLiteral("Centro de Control del Cliente")))
            MostrarDashboardSB(QStringLiteral("\"D=") + ParametrosAplicacion.DirectorioAplicacion +
                                   QStringLiteral("DashboardSB/Menus/MenuCliente.xml\" R=1024x768"),
                               QStringLiteral("Var?CodigoCliente=") + codigo + QStringLiteral("\r\nVar?CodigoCuenta=") +
                                   Table1->FieldByName(QStringLiteral("CuentaContable"))->AsString());
        return nullptr;
    }
    // The loop runs on after a match, which is harmless because the Entrada texts are all
    // different and only one page can open. The customer travels as "CLIENTE.Codigo=123", apart
    // from the address.
    for (const TPaginaCRM &p : PaginasCRM)
        if (Entrada == p.Entrada)
            TModuloDatos::AbrirURLWebCRM(DireccionCRM(p), QStringLiteral("CLIENTE.Codigo=") + codigo);
    return nullptr;
}

void TfFACTCLIE::cbAccesoConsultasChange(TComponent *)
{
    AbrirConsulta(cbAccesoConsultas->Text());
}

void TfFACTCLIE::pbIrAConsultaClick(TComponent *)
{
    // Does the same as choosing from the list, for the entry already selected.
    AbrirConsulta(cbAccesoConsultas->Text());
}

void TfFACTCLIE::pbConsultaFacturasClick(TComponent *)
{
    // This and the four handlers below open a fixed query whatever the list shows. The literal
    // must equal an Entrada of ConsultasCliente to the letter, or AbrirConsulta finds nothing and
    // the click has no effect.
    AbrirConsulta(QStringLiteral("Consulta de Facturas"));
}

void TfFACTCLIE::pbConsultaAlbaranesClick(TComponent *)
{
    AbrirConsulta(QStringLiteral("Consulta de Albaranes"));
}

void TfFACTCLIE::pbConsultaPedidosClick(TComponent *)
{
    AbrirConsulta(QStringLiteral("Consulta de Pedidos"));
}

void TfFACTCLIE::pbConsultaOfertasClick(TComponent *)
{
    AbrirConsulta(QStringLiteral("Consulta de Ofertas"));
}

void TfFACTCLIE::pbConsultaVisitasClick(TComponent *)
{
    // "Consulta de Visitas (CRM)" is a different entry that opens the web page; since whole texts
    // are compared, this one reaches the query program fOCLICVIS.
    AbrirConsulta(QStringLiteral("Consulta de Visitas"));
}

} // namespace qvn
