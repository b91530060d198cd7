#include "Calilins.h"

#include <quality/ListadoInspecciones.h>
#include <quality/ParametrosListadosCalidad.h>

#include <genew/data/FuncionesValores.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/Geneprog.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/rtl/Decimal.h>
#include <platform/ui/StdCtrls.h>
#include <warehouse/MDAlmacen.h>

namespace qvn {

const TMetaClass &TfCALILINS::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfCALILINS"), &TFormListadoAlmacen::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfCALILINS::FormCreate)
            .Method(QStringLiteral("InspeccionRecepcionClick"), &TfCALILINS::InspeccionRecepcionClick)
            .Method(QStringLiteral("pbListarClick"), &TfCALILINS::pbListarClick);
    return meta;
}

TfCALILINS::TfCALILINS(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fCALILINS"), QStringLiteral("Inspeccion Recepcion"))
{
    SetCaption(QStringLiteral("Listado de Informes de Inspección"));
    SetClientSize(440, 270);
    const auto radio = [this](const char *Nombre, const char *Texto, TBounds Limites) {
        return Add<TRadioButton>(PanelParametros, QString::fromLatin1(Nombre), Limites, [this, Texto](TRadioButton &r) {
            r.SetCaption(QString::fromUtf8(Texto));
            r.SetOnClick([this](TComponent *Sender) { InspeccionRecepcionClick(Sender); });
        });
    };
    EtiquetaParametro("LabelTipoImpreso", "Tipo Impreso", {8, 40, 130, 17});
    InspeccionRecepcion = radio("InspeccionRecepcion", "Informe de Recepción", {140, 38, 140, 20});
    InspeccionOF = radio("InspeccionOF", "Informe de OF / OT", {290, 38, 140, 20});
    InspeccionRecepcion->SetChecked(true);
    EtiquetaParametro("LabelDesde", "Desde", {140, 66, 140, 17});
    EtiquetaParametro("LabelHasta", "Hasta", {290, 66, 140, 17});
    EtiquetaParametro("LabelInforme", "Desde Informe", {8, 88, 130, 17});
    DesdeInforme = EditParametro("DesdeInforme", {140, 84, 140, 23}, 9, QStringLiteral("0"));
    HastaInforme = EditParametro("HastaInforme", {290, 84, 140, 23}, 9, QStringLiteral("999999999"));
    EtiquetaParametro("LabelDocumento", "Desde Documento", {8, 114, 130, 17});
    DesdeDocumento = EditParametro("DesdeDocumento", {140, 110, 140, 23}, 20, {});
    HastaDocumento = EditParametro("HastaDocumento", {290, 110, 140, 23}, 20, DocumentoHastaTodos());
    ColocarVisualizacionPrevia(146);
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfCALILINS::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    (TipoInspeccion == u"Recepcion" || TipoInspeccion.isEmpty() ? InspeccionRecepcion : InspeccionOF)->SetChecked(true);
    InspeccionRecepcionClick(InspeccionRecepcion->Checked() ? InspeccionRecepcion : InspeccionOF);
    if (InformeInspeccionDesde.isEmpty() && InformeInspeccionHasta.isEmpty())
        return;
    // The opener's ranges, taken once.
    DesdeInforme->SetText(InformeInspeccionDesde);
    HastaInforme->SetText(InformeInspeccionHasta);
    DesdeDocumento->SetText(DocumentoInspeccionDesde);
    HastaDocumento->SetText(DocumentoInspeccionHasta);
    for (QString *parametro :
         {&InformeInspeccionDesde, &InformeInspeccionHasta, &DocumentoInspeccionDesde, &DocumentoInspeccionHasta})
        parametro->clear();
}

void TfCALILINS::InspeccionRecepcionClick(TComponent *Sender)
{
    SetTipoDocumento(Sender == InspeccionRecepcion ? QStringLiteral("Inspeccion Recepcion")
                                                   : QStringLiteral("Inspeccion OF"));
    CargarFormatos();
}

bool TfCALILINS::ParametrosCorrectos()
{
    // The format is told about and the numbers still checked, the first bad one alone.
    const bool formato = !FormatoDefinido().isEmpty();
    return EsEnteroValido(DesdeInforme->Text(), QStringLiteral("Desde Informe")) &&
           EsEnteroValido(HastaInforme->Text(), QStringLiteral("Hasta Informe")) && formato;
}

void TfCALILINS::pbListarClick(TComponent *)
{
    if (Listando() || !ParametrosCorrectos())
        return;
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    const auto motor =
        MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraInspecciones(), EstructuraLineasInspecciones());
    if (!motor)
        return;
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroInforme;Linea;LineaMemo"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroInforme"));
    ListadoCancelado = false;
    TRangosInspeccion rangos;
    rangos.DesdeInforme = DesdeInforme->Text().trimmed().toLongLong();
    rangos.HastaInforme = HastaInforme->Text().trimmed().toLongLong();
    rangos.DesdeDocumento = DesdeDocumento->Text();
    rangos.HastaDocumento = HastaDocumento->Text();
    RellenarListadoInspecciones(
        *motor->Temporal, *motor->LTemporal, rangos,
        [](const QString &Articulo) {
            return MDAlmacen && !Articulo.isEmpty() ? MDAlmacen->StockArticulo(Articulo).ToDouble() : 0.0;
        },
        [] { return ListadoCancelado; });
    if (!ListadoCancelado)
        motor->ImprimirDocumento();
}

} // namespace qvn
