/*
 * Lists the auxiliary routes of documents through one of two printing paths, chosen by the
 * instructions stored with the selected format. EsListadoConfigurable decides the path, and
 * MostrarOpciones uses the same answer to show the matching panel of options. pbListarClick either
 * hands over to ListarInforme, which passes the limits and details through the global
 * HojaRutaParametros, or fills the tables of the general engine from a TSeleccionRutasAuxiliares.
 * The ranges may be preset from outside by property name, which is why the edits are also reached
 * through readers and writers.
 */
#include "Prodldra.h"

#include "ListadoRutasAuxiliares.h"
#include "Prqrldr2.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <genew/listados/ServiciosQR.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

namespace {

// A range preset written by the opener into its edit box.
TMetaClass::Writer EscribirRango(TEdit *TfPRODLDRA::*Edit)
{
    // Captures a pointer to member and not an edit, because the class description is built once
    // and shared by every instance: the edit has to be looked up in whichever form is being
    // written. The cast holds as long as these accessors are registered for this class alone.
    return [Edit](TComponent &Form, const QVariant &Valor) {
        (static_cast<TfPRODLDRA &>(Form).*Edit)->SetText(Valor.toString());
    };
}

TMetaClass::Reader LeerRango(TEdit *TfPRODLDRA::*Edit)
{
    return [Edit](const TComponent &Form) -> QVariant { return (static_cast<const TfPRODLDRA &>(Form).*Edit)->Text(); };
}

} // namespace

const TMetaClass &TfPRODLDRA::StaticMetaClass()
{
    // The property names differ from those of the edits behind them: DesdeDocumentoRutaAux writes
    // DesdeDocumento, for instance. Openers use the strings, so renaming one here breaks its
    // callers without a compile error.
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfPRODLDRA"), &TFormListadoAlmacen::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfPRODLDRA::FormCreate)
            .Method(QStringLiteral("pbListarClick"), &TfPRODLDRA::pbListarClick)
            .Property(QStringLiteral("DesdeDocumentoRutaAux"), LeerRango(&TfPRODLDRA::DesdeDocumento),
                      EscribirRango(&TfPRODLDRA::DesdeDocumento))
            .Property(QStringLiteral("HastaDocumentoRutaAux"), LeerRango(&TfPRODLDRA::HastaDocumento),
                      EscribirRango(&TfPRODLDRA::HastaDocumento))
            .Property(QStringLiteral("DesdeArticuloRutaAux"), LeerRango(&TfPRODLDRA::DesdeArticulo),
                      EscribirRango(&TfPRODLDRA::DesdeArticulo))
            .Property(QStringLiteral("HastaArticuloRutaAux"), LeerRango(&TfPRODLDRA::HastaArticulo),
                      EscribirRango(&TfPRODLDRA::HastaArticulo))
            .Property(QStringLiteral("DesdeRutaAux"), LeerRango(&TfPRODLDRA::DesdeRuta),
                      EscribirRango(&TfPRODLDRA::DesdeRuta))
            .Property(QStringLiteral("HastaRutaAux"), LeerRango(&TfPRODLDRA::HastaRuta),
                      EscribirRango(&TfPRODLDRA::HastaRuta));
    return meta;
}

TfPRODLDRA::TfPRODLDRA(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fPRODLDRA"), QStringLiteral("Hoja Ruta Auxiliar"))
{
    SetCaption(QStringLiteral("Listado de Rutas Auxiliares de Documentos"));
    SetClientSize(427, 300);
    const QString zetas(30, u'z');
    int y = 40;
    // Each tuple carries the addresses of two edit members, so the loop can create a whole row and
    // store both pointers. Rows fall at 40, 66 and 92, which leaves y at 118 for the panels.
    for (auto [desde, hasta, nombreDesde, nombreHasta, etiqueta, titulo] :
         {std::tuple{&DesdeDocumento, &HastaDocumento, "DesdeDocumento", "HastaDocumento", "LabelDocumento",
                     "Desde Documento"},
          std::tuple{&DesdeArticulo, &HastaArticulo, "DesdeArticulo", "HastaArticulo", "LabelArticulo",
                     "Desde Artículo"},
          std::tuple{&DesdeRuta, &HastaRuta, "DesdeRuta", "HastaRuta", "LabelRuta", "Desde Ruta"}}) {
        EtiquetaParametro(etiqueta, titulo, {8, y + 4, 130, 17});
        *desde = EditParametro(nombreDesde, {140, y, 135, 23}, 30, {});
        *hasta = EditParametro(nombreHasta, {282, y, 135, 23}, 30, zetas);
        y += 26;
    }
    // The standard formats' options and a report format's "Detallar:" take turns right under the ranges.
    PanelListado1 = Add<TPanel>(PanelParametros, QStringLiteral("PanelListado1"), TBounds{0, y, 427, 44});
    PanelListado2 = Add<TPanel>(PanelParametros, QStringLiteral("PanelListado2"), TBounds{0, y, 427, 124});
    // Y counts from the top of the panel. The last box must fit its height: 24 + 17 = 41 within 44
    // in the first panel, 104 + 17 = 121 within 124 in the second.
    const auto opcion = [this](TPanel *Panel, int Y, const char *Nombre, const char *Texto) {
        return Add<TCheckBox>(Panel, QString::fromLatin1(Nombre), TBounds{8, Y, 400, 17}, [Texto](TCheckBox &c) {
            c.SetCaption(QString::fromUtf8(Texto));
            c.SetChecked(true);
        });
    };
    ListadoValorado = opcion(PanelListado1, 4, "ListadoValorado", "Listado Valorado");
    ListarDescripcionProceso = opcion(PanelListado1, 24, "ListarDescripcionProceso", "Listar Descripción Proceso");
    LabelDetallar = Add<TLabel>(PanelListado2, QStringLiteral("LabelDetallar"), TBounds{8, 4, 400, 17},
                                [](TLabel &l) { l.SetCaption(QStringLiteral("Detallar:")); });
    DetalleOperacionesInternas = opcion(PanelListado2, 24, "DetalleOperacionesInternas", "Operaciones Internas");
    DetalleOperacionesExternas = opcion(PanelListado2, 44, "DetalleOperacionesExternas", "Operaciones Externas");
    DetalleComponentes = opcion(PanelListado2, 64, "DetalleComponentes", "Componentes");
    DetalleMargenes = opcion(PanelListado2, 84, "DetalleMargenes", "Márgenes");
    TotalesFinales = opcion(PanelListado2, 104, "TotalesFinales", "Totales Finales");
    // Another format may belong to the other printing path, so each change chooses the panel
    // again.
    EditFormatoImpreso->SetOnChange([this](TComponent *) { MostrarOpciones(); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfPRODLDRA::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    // Comes after CargarFormatos because the panel depends on the format then chosen in the box.
    MostrarOpciones();
}

void TfPRODLDRA::MostrarOpciones()
{
    // One answer drives both panels, so exactly one is visible and enabled at a time.
    const bool informe = EsListadoConfigurable();
    TPanel *const opciones = informe ? PanelListado2 : PanelListado1;
    // The options out of view are out of force too: the restrictions printed leave them out.
    for (TPanel *panel : {PanelListado1, PanelListado2}) {
        panel->setVisible(panel == opciones);
        panel->setEnabled(panel == opciones);
    }
    // With the panels at 118, the preview box goes to 118 + 44 + 4 = 166 for a standard format and
    // to 118 + 124 + 4 = 246 for a report one. It has to be placed first, since the form's height
    // below is worked out from its new position.
    ColocarVisualizacionPrevia(opciones->Top() + opciones->Height() + 4);
    SetClientSize(ClientWidth(), VisualizacionPrevia->Top() + VisualizacionPrevia->Height() + 8 +
                                     pbListar->parentWidget()->height() + StatusBar1->height());
}

void TfPRODLDRA::ListarInforme()
{
    // A reference to the shared global, not a copy: the values must be in place before the report
    // is created and run, and they remain there after this method ends.
    THojaRutaParametros &p = HojaRutaParametros;
    p.DocumentoDesde = DesdeDocumento->Text();
    p.DocumentoHasta = HastaDocumento->Text();
    p.ArticuloDesde = DesdeArticulo->Text();
    p.ArticuloHasta = HastaArticulo->Text();
    p.RutaDesde = DesdeRuta->Text();
    p.RutaHasta = HastaRuta->Text();
    p.FormatoImpreso = EditFormatoImpreso->Elegido();
    p.OperacionesInternas = DetalleOperacionesInternas->Checked();
    p.OperacionesExternas = DetalleOperacionesExternas->Checked();
    p.Componentes = DetalleComponentes->Checked();
    p.Margenes = DetalleMargenes->Checked();
    p.TotalesFinales = TotalesFinales->Checked();
    // Created without an owner, so the unique_ptr alone destroys the report when the method ends,
    // after the preview or printing call has returned.
    const std::unique_ptr<TfPRQRLDR2> informe(TForm::Create<TfPRQRLDR2>(nullptr));
    // The report keeps a plain pointer to this form, which outlives it because the report is local
    // to this method.
    informe->FormularioRangos = this;
    if (VisualizacionPrevia->Checked())
        informe->QuickReport->Preview();
    else
        ImprimirQR(*informe->QuickReport);
}

bool TfPRODLDRA::EsListadoConfigurable() const
{
    // The instructions are read from the database at each call, so an edited format is judged by
    // its current text, both when the panel is chosen and when the listing starts.
    return EsFormatoHojaRutaAuxiliar(
        bd::Valor(QStringLiteral("SELECT Instrucciones FROM IMPRESO WHERE Codigo = ?"), {EditFormatoImpreso->Elegido()})
            .toString());
}

void TfPRODLDRA::pbListarClick(TComponent *)
{
    if (Listando() || FormatoDefinido().isEmpty())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    // Report formats leave here, before any engine is created. The "Detallar" options count on
    // this path only, and the two standard options only on the one below.
    if (EsListadoConfigurable()) {
        ListarInforme();
        return;
    }
    const auto motor = MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraRutasAuxiliares(),
                                      EstructuraLineasRutasAuxiliares());
    if (!motor)
        return;
    TSeleccionRutasAuxiliares seleccion;
    seleccion.DesdeDocumento = DesdeDocumento->Text();
    seleccion.HastaDocumento = HastaDocumento->Text();
    seleccion.DesdeArticulo = DesdeArticulo->Text();
    seleccion.HastaArticulo = HastaArticulo->Text();
    seleccion.DesdeRuta = DesdeRuta->Text();
    seleccion.HastaRuta = HastaRuta->Text();
    seleccion.Valorado = ListadoValorado->Checked();
    seleccion.DescripcionProceso = ListarDescripcionProceso->Checked();
    RellenarListadoRutasAuxiliares(*motor->Temporal, *motor->LTemporal, seleccion);
    // The document leads both lists because the same article and route can appear under several
    // documents, and their lines would mix without it. The index and the link must be set before
    // the engine prints.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroDocumento;CodigoArticulo;CodigoRuta;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroDocumento;CodigoArticulo;CodigoRuta"));
    motor->ImprimirDocumento();
}

} // namespace qvn
