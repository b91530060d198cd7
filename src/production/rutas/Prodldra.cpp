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
    const int opciones = y;
    const auto opcion = [this, &y](const char *Nombre, const char *Texto) {
        auto *c =
            Add<TCheckBox>(PanelParametros, QString::fromLatin1(Nombre), TBounds{8, y, 400, 17}, [Texto](TCheckBox &c) {
                c.SetCaption(QString::fromUtf8(Texto));
                c.SetChecked(true);
            });
        y += 20;
        return c;
    };
    ListadoValorado = opcion("ListadoValorado", "Listado Valorado");
    ListarDescripcionProceso = opcion("ListarDescripcionProceso", "Listar Descripción Proceso");
    // A report format's "Detallar:" options take the same place.
    y = opciones;
    LabelDetallar = Add<TLabel>(PanelParametros, QStringLiteral("LabelDetallar"), TBounds{8, y, 400, 17},
                                [](TLabel &l) { l.SetCaption(QStringLiteral("Detallar:")); });
    y += 20;
    DetalleOperacionesInternas = opcion("DetalleOperacionesInternas", "Operaciones Internas");
    DetalleOperacionesExternas = opcion("DetalleOperacionesExternas", "Operaciones Externas");
    DetalleComponentes = opcion("DetalleComponentes", "Componentes");
    DetalleMargenes = opcion("DetalleMargenes", "Márgenes");
    TotalesFinales = opcion("TotalesFinales", "Totales Finales");
    ColocarVisualizacionPrevia(y + 4);
    EditFormatoImpreso->SetOnChange([this](TComponent *) { MostrarOpciones(); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfPRODLDRA::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    MostrarOpciones();
}

void TfPRODLDRA::MostrarOpciones()
{
    const bool informe = EsListadoConfigurable();
    for (QWidget *w :
         std::initializer_list<QWidget *>{LabelDetallar, DetalleOperacionesInternas, DetalleOperacionesExternas,
                                          DetalleComponentes, DetalleMargenes, TotalesFinales})
        w->setVisible(informe);
    ListadoValorado->setVisible(!informe);
    ListarDescripcionProceso->setVisible(!informe);
}

void TfPRODLDRA::ListarInforme()
{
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
    const std::unique_ptr<TfPRQRLDR2> informe(TForm::Create<TfPRQRLDR2>(nullptr));
    informe->FormularioRangos = this;
    if (VisualizacionPrevia->Checked())
        informe->QuickReport->Preview();
    else
        ImprimirQR(*informe->QuickReport);
}

bool TfPRODLDRA::EsListadoConfigurable() const
{
    return EsFormatoHojaRutaAuxiliar(
        bd::Valor(QStringLiteral("SELECT Instrucciones FROM IMPRESO WHERE Codigo = ?"), {EditFormatoImpreso->Elegido()})
            .toString());
}

void TfPRODLDRA::pbListarClick(TComponent *)
{
    if (Listando() || FormatoDefinido().isEmpty())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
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
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroDocumento;CodigoArticulo;CodigoRuta;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroDocumento;CodigoArticulo;CodigoRuta"));
    motor->ImprimirDocumento();
}

} // namespace qvn
