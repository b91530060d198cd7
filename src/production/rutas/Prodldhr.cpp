/*
 * Gathers the limits and options of the route listing in a parameter form and prints the routes
 * they select. FormCreate takes over the four preset globals, the user edits the controls, and
 * pbListarClick copies them into a TSeleccionRutas that RellenarListadoRutas uses to fill the
 * engine's header and line tables. The analysis group selection has no control of its own: it
 * lives in GruposAnalisisSeleccionados between the group button and the listing.
 */
#include "Prodldhr.h"

#include "ListadoRutas.h"

#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// An opener must set at least one article limit before the form is made: FormCreate tests the two
// article strings alone, so route codes given without an article stay here untaken.
QString ArticuloRutaDesde, ArticuloRutaHasta, CodigoRutaDesde, CodigoRutaHasta;

const TMetaClass &TfPRODLDHR::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPRODLDHR"), &TFormListadoAlmacen::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfPRODLDHR::FormCreate)
            .Method(QStringLiteral("pbListarClick"), &TfPRODLDHR::pbListarClick)
            .Method(QStringLiteral("pbRangoGruposAnalisisClick"), &TfPRODLDHR::pbRangoGruposAnalisisClick);
    return meta;
}

TfPRODLDHR::TfPRODLDHR(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fPRODLDHR"), QStringLiteral("Hoja Ruta"))
{
    SetCaption(QStringLiteral("Listado de Rutas"));
    SetClientSize(440, 330);
    EtiquetaParametro("LabelDesdeArticulo", "Desde Artículo", {8, 44, 130, 17});
    // Lower limits start empty and upper ones as a run of z, 30 for articles and 10 for routes, so
    // that an untouched range reaches past ordinary codes.
    DesdeArticulo = EditParametro("DesdeArticulo", {140, 40, 140, 23}, 30, {});
    EtiquetaParametro("LabelHastaArticulo", "Hasta", {290, 22, 140, 17});
    HastaArticulo = EditParametro("HastaArticulo", {290, 40, 140, 23}, 30, QString(30, u'z'));
    EtiquetaParametro("LabelDesdeRuta", "Desde Ruta", {8, 70, 130, 17});
    DesdeRuta = EditParametro("DesdeRuta", {140, 66, 140, 23}, 10, {});
    HastaRuta = EditParametro("HastaRuta", {290, 66, 140, 23}, 10, QString(10, u'z'));
    pbRangoGruposAnalisis =
        Add<TButton>(PanelParametros, QStringLiteral("pbRangoGruposAnalisis"), TBounds{140, 94, 290, 23},
                     [](TButton &b) { b.SetCaption(QStringLiteral("Desde-Hasta Grupo de Análisis")); });
    pbRangoGruposAnalisis->SetOnClick([this](TComponent *Sender) { pbRangoGruposAnalisisClick(Sender); });
    // The running top of the next row: options at 124 and 144, the label at 164, options at 184
    // and 204, and the preview box at 224 + 4 = 228. The lambda moves it by reference, so the
    // order of the calls is the order on screen.
    int y = 124;
    const auto opcion = [this, &y](const char *Nombre, const char *Texto) {
        auto *c =
            Add<TCheckBox>(PanelParametros, QString::fromLatin1(Nombre), TBounds{8, y, 420, 17}, [Texto](TCheckBox &c) {
                c.SetCaption(QString::fromUtf8(Texto));
                c.SetChecked(true);
            });
        y += 20;
        return c;
    };
    ListadoValorado = opcion("ListadoValorado", "Listado Valorado");
    ListarDescripcionProceso = opcion("ListarDescripcionProceso", "Listar Descripción Proceso");
    EtiquetaParametro("LabelSituacion", "Situación", {8, y, 130, 17});
    y += 20;
    RutasEnVigor = opcion("RutasEnVigor", "Rutas En Vigor");
    RutasDiscontinuadas = opcion("RutasDiscontinuadas", "Rutas Discontinuadas");
    ColocarVisualizacionPrevia(y + 4);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfPRODLDHR::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    GruposAnalisisSeleccionados.clear();
    // With no article preset the wide ranges set by the constructor stay. Otherwise all four edits
    // are overwritten, so a preset of articles alone leaves both route limits blank instead of ten
    // z's.
    if (ArticuloRutaDesde.isEmpty() && ArticuloRutaHasta.isEmpty())
        return;
    DesdeArticulo->SetText(ArticuloRutaDesde);
    HastaArticulo->SetText(ArticuloRutaHasta);
    DesdeRuta->SetText(CodigoRutaDesde);
    HastaRuta->SetText(CodigoRutaHasta);
    // The loop goes through pointers so that the globals themselves are emptied, and the next form
    // starts without these presets.
    for (QString *preset : {&ArticuloRutaDesde, &ArticuloRutaHasta, &CodigoRutaDesde, &CodigoRutaHasta})
        preset->clear();
}

void TfPRODLDHR::pbRangoGruposAnalisisClick(TComponent *)
{
    // The current selection goes in as the starting point and the result replaces it; without the
    // data module it stays as it was.
    if (ModuloDatos)
        GruposAnalisisSeleccionados =
            ModuloDatos->SeleccionGruposAnalisis(QStringLiteral("Articulo"), GruposAnalisisSeleccionados);
}

void TfPRODLDHR::pbListarClick(TComponent *)
{
    if (Listando() || FormatoDefinido().isEmpty())
        return;
    // A local, so it is destroyed on every way out from here, the return for a null engine
    // included.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    const auto motor =
        MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraRutas(), EstructuraLineasRutas());
    if (!motor)
        return;
    // The first two index fields match the master fields, which ties each line to its route's
    // header; Linea and LineaMemo then order the lines within the route.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("CodigoArticulo;CodigoRuta;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("CodigoArticulo;CodigoRuta"));
    // The form can list more than once, so a cancel left over from an earlier run must be cleared
    // before the flag's address goes to the filling.
    ListadoCancelado = false;
    TSeleccionRutas seleccion;
    seleccion.DesdeArticulo = DesdeArticulo->Text();
    seleccion.HastaArticulo = HastaArticulo->Text();
    seleccion.DesdeRuta = DesdeRuta->Text();
    seleccion.HastaRuta = HastaRuta->Text();
    seleccion.GruposAnalisis = GruposAnalisisSeleccionados;
    seleccion.Valorado = ListadoValorado->Checked();
    seleccion.DescripcionProceso = ListarDescripcionProceso->Checked();
    seleccion.EnVigor = RutasEnVigor->Checked();
    seleccion.Discontinuadas = RutasDiscontinuadas->Checked();
    RellenarListadoRutas(*motor->Temporal, *motor->LTemporal, seleccion, &ListadoCancelado);
    motor->ImprimirDocumento();
}

} // namespace qvn
