/*
 * Sets up the shared sales query form for quotation lines and supplies the parts that differ:
 * ranges, statement, row filter, colours and access to the quotation. Filtro reads this form's own
 * controls, and both the validation and the statement use it, so they see the same values.
 * Sentencia keeps the statement it last built in ultima_. The two state buttons work from that
 * kept statement, so they act on the lines of the last query and not on ranges typed since, and
 * then they load the rows again.
 */
#include "Oclidofe.h"

#include "EstadosConsulta.h"
#include "Oclimodu.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNDataSource.h>
#include <genew/modulo/VentanaProgreso.h>
#include <genew/search/BusquedaRegistros.h>
#include <platform/data/ClientDataSet.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/DBCtrls.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// Each state box and the line state it shows.
const TCajasEstado Estados = {{"Solicitadas", EstadoOferta::Solicitada},
                              {"Ofertadas", EstadoOferta::Ofertada},
                              {"Aceptadas", EstadoOferta::Aceptada},
                              {"Denegadas", EstadoOferta::Denegada},
                              {"Sustituidas", EstadoOferta::Sustituida}};

} // namespace

// Chained to the metaclass of the shared form, and built on the first call only.
const TMetaClass &TfOCLIDOFE::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfOCLIDOFE"), &TFormConsultaVentas::StaticMetaClass())
            .Method(QStringLiteral("EditDesdeArticuloExit"), &TfOCLIDOFE::EditDesdeArticuloExit)
            .Method(QStringLiteral("pbPasarAOtroEstadoClick"), &TfOCLIDOFE::pbPasarAOtroEstadoClick);
    return meta;
}

// CrearConsulta has to come first: it receives the addresses of the article and request date
// boxes, and the code after it uses those pointers and adds controls to the form's panels.
TfOCLIDOFE::TfOCLIDOFE(TComponent *AOwner) : TFormConsultaVentas(AOwner, QStringLiteral("fOCLIDOFE"))
{
    // A line is identified by quotation and line number together, so every order except by
    // customer or date still ends in those two fields. The option names are read again in Filtro,
    // and the state names must match the boxes listed in Estados. The article range is text and
    // starts wide, from empty to a run of z. Denegadas starts unchecked, which is why the list of
    // reasons starts disabled.
    CrearConsulta({.Titulo = "Consulta de Detalle de Ofertas a Cliente",
                   .Fecha = "Oferta",
                   .Numero = "Oferta",
                   .NombreNumero = nullptr,
                   .CampoClave = "NumeroOferta;Linea",
                   .OtrosRangos = {{"Articulo", "Desde Artículo", &EditDesdeArticulo, &EditHastaArticulo, 30, "",
                                    "zzzzzzzzzzzzzzzzzzzzzzzzzzzzzz", 90},
                                   {"FSolicitud", "Desde F.Solicitud", &EditDesdeFSolicitud, &EditHastaFSolicitud, 10,
                                    "", "", 80}},
                   .Ordenes = {{"PorCliente", "Por Cliente", "CodigoCliente;FechaOferta;NumeroOferta;Linea"},
                               {"PorArticulo", "Por Artículo", "CodigoArticulo;NumeroOferta;Linea"},
                               {"PorFechaOferta", "Por Fecha Oferta", "FechaOferta;NumeroOferta;Linea"},
                               {"PorFechaSolicitud", "Por Fecha Solicitud", "FechaSolicitud;NumeroOferta;Linea"}},
                   .Situaciones = {{{"Solicitadas", "Solicitadas", true},
                                    {"Ofertadas", "Ofertadas", true},
                                    {"Aceptadas", "Aceptadas", false},
                                    {"Denegadas", "Denegadas", false},
                                    {"Sustituidas", "Sustituidas", false}}},
                   .Totales = {{"Cantidad", "Cant.Ofertada", 1},
                               {"Importe", "Imp.Ofertado", 3},
                               {"CantidadAceptada", "Cant.Aceptada", 1},
                               {"ImporteAceptado", "Imp.Aceptado", 3}},
                   .Pie = {},
                   .Columnas =
                       "F.Oferta,FechaOferta,75\nArtículo,CodigoArticulo,100\nCliente,CodigoCliente,55\n"
                       "N.Oferta,NumeroOferta,60\nEstado,Estado,70\nC.Ofertada,Cantidad,70\nPrecio,Precio,70\n"
                       "I.Ofertado,Importe,80\nC.Aceptada,CantidadAceptada,70\nI.Aceptado,ImporteAceptado,80\n"
                       "Descripción Línea,Descripcion,200\nNombre Cliente,Nombre,180\n"
                       "Motivo Denegación,MotivoDenegacion,60\nDescripción Motivo Denegación,DescripcionDen,200\n"
                       "N.Oferta Origen,NumeroOfertaOrigen,95",
                   .Listado = "O.Clientes",
                   .TituloListado = "Consulta de Ofertas",
                   .Acceso = "pbAccederA_InformeInspeccion",
                   .TituloAcceso = "&Oferta",
                   .AyudaAcceso = "Acceso a la Introducción de Ofertas a Clientes",
                   .NombreFecha = "FOferta",
                   .TituloSituaciones = "Estado",
                   .PerfilGrupos = "Articulo,Cliente"},
                  QStringLiteral("LOferta"));
    // Lines show in their quotation's currency.
    ValoracionEnMonedaBase->SetVisible(false);
    // The request dates start as the whole current year, for example 01/01/2031 to 31/12/2031.
    const QString anio = QString::number(Clock::Today().year());
    EditDesdeFSolicitud->SetText(QStringLiteral("01/01/") + anio);
    EditHastaFSolicitud->SetText(QStringLiteral("31/12/") + anio);
    EditDesdeArticulo->SetOnExit([this](TComponent *S) { EditDesdeArticuloExit(S); });
    for (TEdit *e : {EditDesdeArticulo, EditHastaArticulo})
        e->SetOnDblClick([this](TComponent *S) { BuscarArticulo(S); });

    // The label and the list are placed from YLibre(), below the range boxes, so they move down if
    // more ranges are declared above.
    Add<TLabel>(PanelRango, QStringLiteral("LabelMotivos"), TBounds{8, YLibre() + 3, 128, 34}, [](TLabel &l) {
        l.SetCaption(QStringLiteral("Motivos de Denegación"));
        l.SetWordWrap(true);
    });
    ListaMotivos = Add<TListBox>(PanelRango, QStringLiteral("ListaMotivos"), TBounds{140, YLibre(), 230, 52},
                                 [](TListBox &l) { l.SetMultiSelect(true); });
    // The list is 52 high, and 58 leaves 6 pixels under it. With max the panel can grow to hold
    // the list but is not made smaller than it already is.
    PanelRango->SetHeight(std::max(PanelRango->Height(), YLibre() + 58));

    // Below the totals, the description and name of the current line and the number of lines.
    PanelPie->SetHeight(92);
    // Adds a title and, below it, a read-only box bound to DataSource1. The box follows the
    // current row by itself, so no handler has to refresh it.
    const auto campo = [this](const char *Nombre, const char *Campo, const char *Titulo, int x, int Ancho) {
        Add<TLabel>(PanelPie, QStringLiteral("Label") + QLatin1String(Nombre), TBounds{x, 48, Ancho, 16},
                    [Titulo](TLabel &l) { l.SetCaption(QString::fromUtf8(Titulo)); });
        Add<TDBEdit>(PanelPie, QString::fromLatin1(Nombre), TBounds{x, 65, Ancho, 22}, [&](TDBEdit &e) {
            e.SetDataSource(DataSource1);
            e.SetDataField(QString::fromLatin1(Campo));
            e.SetReadOnly(true);
        });
    };
    // The positions leave 6 pixels between neighbours: the first box ends at 4 + 250 = 254 and the
    // next starts at 260, ends at 510, and the line count starts at 516.
    campo("EditDescripcionLinea", "Descripcion", "Descripción Línea", 4, 250);
    campo("EditNombre", "Nombre", "Nombre Cliente", 260, 250);
    Add<TLabel>(PanelPie, QStringLiteral("LabelNumeroLineas"), TBounds{516, 48, 100, 16},
                [](TLabel &l) { l.SetCaption(QStringLiteral("Total Líneas")); });
    // A plain label, because the number of lines is not a field of the row. CalcularTotales writes
    // it.
    EditNumeroLineas =
        Add<TLabel>(PanelPie, QStringLiteral("EditNumeroLineas"), TBounds{516, 65, 100, 22}, [](TLabel &l) {
            l.SetAlignment(Qt::AlignRight | Qt::AlignVCenter);
            l.setFrameStyle(QFrame::Panel | QFrame::Sunken);
        });

    // The panel is looked up by name, so it must already exist with this name when the two buttons
    // are added to it.
    auto *control = dynamic_cast<TPanel *>(FindComponent(QStringLiteral("PanelControl")));
    // Both buttons share one handler, which tells them apart by the sender. That is why their
    // pointers are kept.
    const auto boton = [&](const char *Nombre, const char *Texto, const char *Ayuda, int x) {
        return Add<TButton>(control, QString::fromLatin1(Nombre), TBounds{x, 4, 90, 25}, [&](TButton &b) {
            b.SetCaption(QString::fromUtf8(Texto));
            b.SetHint(QString::fromUtf8(Ayuda));
            b.SetOnClick([this](TComponent *S) { pbPasarAOtroEstadoClick(S); });
        });
    };
    pbCancelar_PasarADenegadas =
        boton("pbCancelar_PasarADenegadas", "&Denegadas", "Pasar a Denegadas las líneas de oferta de la consulta", 454);
    pbConfirmar_PasarAAceptadas = boton("pbConfirmar_PasarAAceptadas", "A&ceptadas",
                                        "Pasar a Aceptadas las líneas de oferta de la consulta", 548);
    // Needs ListaMotivos, so it comes after the list has been created.
    LlenarMotivos();
}

// Each item is written as code, " - " and description. Filtro takes the code back out of that
// text, so the code must stay first and the separator must be the same in both places.
void TfOCLIDOFE::LlenarMotivos()
{
    QStringList motivos;
    for (const QVariantMap &fila :
         bd::Filas(QStringLiteral("SELECT Codigo, Descripcion FROM MOTDENOF ORDER BY Codigo")))
        motivos << fila.value(QStringLiteral("Codigo")).toString() + QStringLiteral(" - ") +
                       fila.value(QStringLiteral("Descripcion")).toString();
    ListaMotivos->SetItems(motivos);
    // All reasons start selected, so checking Denegadas for the first time restricts nothing by
    // reason until the user deselects some.
    for (int i = 0; i < ListaMotivos->Count(); ++i)
        ListaMotivos->SetSelected(i, true);
    ListaMotivos->SetEnabled(false);
}

// Reads the controls anew on each call and stores nothing. The first values are given by position,
// so their order must follow the members of TFiltroLineasOferta.
TFiltroLineasOferta TfOCLIDOFE::Filtro() const
{
    TFiltroLineasOferta f{EditDesdeArticulo->Text(),
                          EditHastaArticulo->Text(),
                          EditDesdeFSolicitud->Text(),
                          EditHastaFSolicitud->Text(),
                          {},
                          {},
                          {}};
    // One state is added per checked box; with none checked the list stays empty.
    for (const auto &[caja, estado] : Estados)
        if (Situacion(QString::fromLatin1(caja))->Checked())
            f.Estados << estado;
    QList<int> seleccionados;
    // Only the part before the first " - " is read, so "12 - Precio - plazo" gives 12 even though
    // the description contains the separator. The selection is read even while the list is
    // disabled.
    for (int i = 0; i < ListaMotivos->Count(); ++i)
        if (ListaMotivos->Selected(i))
            seleccionados << ListaMotivos->Items().at(i).section(QStringLiteral(" - "), 0, 0).toInt();
    // The states go in together with the selected codes, so the states must have been collected
    // before this call.
    f.Motivos = MotivosConsulta(f.Estados, seleccionados);
    // These names must match the options declared in the constructor. The checked one goes into
    // the filter, so the order chosen also reaches the statement builder.
    for (const char *o : {"PorCliente", "PorArticulo", "PorFechaOferta", "PorFechaSolicitud"})
        if (Opcion(QString::fromLatin1(o))->Checked())
            f.Ordenacion = QString::fromLatin1(o);
    return f;
}

// Checks the common ranges as typed together with this form's article and request date ranges.
bool TfOCLIDOFE::ValidacionRangoOK()
{
    return RangosLineasOfertaValidos(RangosTecleados(), Filtro());
}

// L and O must remain the aliases of the lines and of the quotations in the statement: the article
// belongs to the line and the customer to the quotation.
QString TfOCLIDOFE::EnlaceGruposAnalisis() const
{
    return QStringLiteral("ARTICULO=L.CodigoArticulo,CLIENTE=O.CodigoCliente");
}

// The copy in ultima_ is what pbPasarAOtroEstadoClick works on later. It holds the statement with
// the bounds of this moment, so typing in the boxes afterwards does not alter it.
TSentenciaConsulta TfOCLIDOFE::Sentencia(const TRangosConsultaVentas &Rangos)
{
    ultima_ = SentenciaConsultaLineasOferta(Rangos, Filtro());
    return ultima_;
}

// Compares the row's state text with the checked boxes, through the same Estados table that Filtro
// uses for the statement.
bool TfOCLIDOFE::Acepta(TDataSet &Fila) const
{
    return EstadoMarcado(*this, Estados, Fila.FieldByName(QStringLiteral("Estado"))->AsString());
}

QColor TfOCLIDOFE::ColorFila(TDataSet &Fila) const
{
    return ColorEstadoOferta(Fila.FieldByName(QStringLiteral("Estado"))->AsString());
}

// The shared totals come first, then the line count of the copy. A closed copy counts as 0 instead
// of being asked for its records. The trailing space keeps the right-aligned number off the frame.
void TfOCLIDOFE::CalcularTotales()
{
    TFormConsultaVentas::CalcularTotales();
    const int filas = ClientDataSet1->Active() ? ClientDataSet1->RecordCount() : 0;
    EditNumeroLineas->SetCaption(FormatFloat(QStringLiteral("#,##0"), double(filas)) + u' ');
}

// Checking or unchecking a state queries again instead of only filtering the rows already loaded,
// because lines in a state left out of the last statement are not in the copy. The list is only
// enabled or disabled here, so its selection survives while Denegadas is unchecked.
void TfOCLIDOFE::SituacionClick(TComponent *)
{
    // The states are part of the statement.
    ListaMotivos->SetEnabled(Situacion(QStringLiteral("Denegadas"))->Checked());
    pbAplicarClick(this);
}

// Leaving the box with A-10 sets the upper bound to A-10 and asks for one article. An empty lower
// bound leaves the upper one as it was.
void TfOCLIDOFE::EditDesdeArticuloExit(TComponent *)
{
    if (!EditDesdeArticulo->Text().isEmpty())
        EditHastaArticulo->SetText(EditDesdeArticulo->Text());
}

// The box changes only when the search succeeds and returns something; the first value returned is
// taken as the article code.
void TfOCLIDOFE::BuscarArticulo(TComponent *)
{
    QVariantList valores;
    if (BuscarDatoFiltrado(QStringLiteral("ARTICULO"), 0, {}, valores) && !valores.isEmpty())
        EditDesdeArticulo->SetText(valores.first().toString());
}

// Passes just the quotation number, not the line, so two lines of one quotation open the same
// document.
void TfOCLIDOFE::AccederA(TDataSet &Fila)
{
    AccederADocumentoConsulta(QStringLiteral("Introducción de Ofertas a Clientes"), QStringLiteral("fOCLIOFER"), {},
                              QStringLiteral("NumeroOferta"),
                              Fila.FieldByName(QStringLiteral("NumeroOferta"))->Value());
}

// Changes the state of the lines the last query covers, not just the current row. The kept
// statement, not the screen, decides which lines those are.
void TfOCLIDOFE::pbPasarAOtroEstadoClick(TComponent *Sender)
{
    // No statement has been built yet, so there are no lines to change.
    if (ultima_.Texto.isEmpty())
        return;
    // Only the accept button leads to Aceptada; any other sender would mean Denegada.
    const QString &estado = Sender == pbConfirmar_PasarAAceptadas ? EstadoOferta::Aceptada : EstadoOferta::Denegada;
    QString respuesta;
    MensajeConfirmacion(QStringLiteral("Todas las líneas de oferta de la consulta pasarán al estado de ") + estado +
                            QStringLiteral(" a continuación. ¿Desea continuar?"),
                        QStringLiteral("NO"), respuesta);
    // Any answer other than SI, an empty one included, leaves the lines untouched.
    if (respuesta != u"SI")
        return;
    QList<int> noCambiadas;
    {
        // The inner block ends the life of the progress window before the notice below is shown.
        // noCambiadas is declared outside it because it is still needed afterwards.
        TVentanaProgreso progreso(QStringLiteral("Cambiar el estado de las ofertas"), QStringLiteral("Procesando..."));
        PasarLineasOfertaAEstado(ultima_, estado, noCambiadas);
    }
    if (!noCambiadas.isEmpty()) {
        QStringList numeros;
        // With 15 and 18 in the list, the notice names the quotations as "15, 18".
        for (int n : noCambiadas)
            numeros << QString::number(n);
        MensajeAviso(QStringLiteral("Las líneas de las ofertas ") + numeros.join(QStringLiteral(", ")) +
                     QStringLiteral(" no han cambiado de estado."));
    }
    // The rows on screen still show the old states, so they are loaded again. Lines just accepted
    // drop out of the result if Aceptadas is not checked.
    AplicarRango();
}

} // namespace qvn
