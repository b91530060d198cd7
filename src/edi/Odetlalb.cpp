/*
 * Builds a parameter form, checks what was typed in it and turns it into one print run. The
 * constructor lays out the edits and hooks FormCreate, which loads the formats and takes over a
 * range left in the two globals. pbListarClick validates, creates the print engine from a header
 * and a line structure, has RellenarDocumentoExpedicion fill the engine's two temporary tables and
 * then prints. A caller sets the globals before the form is created, as they are read nowhere else
 * here.
 */
#include "Odetlalb.h"

#include "ExpedicionEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// Both at zero means that no range was preset. One value other than zero is enough for both to be
// taken: 0 and 57 give the range 0 to 57.
int AlbaranEDIDesde = 0, AlbaranEDIHasta = 0;

// The description is a local static: built on the first call and shared by later ones, so the
// returned reference stays valid.
const TMetaClass &TfODETLALB::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfODETLALB"), &TFormListadoAlmacen::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfODETLALB::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfODETLALB::pbListarClick);
    return meta;
}

TfODETLALB::TfODETLALB(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fODETLALB"), QStringLiteral("Albaran EDI"))
{
    SetCaption(QStringLiteral("Listado de Documento de Expedición EDI"));
    SetClientSize(460, 280);
    EtiquetaParametro("LabelDesdeAlbaran", "Desde Albarán", {8, 62, 130, 17});
    DesdeAlbaran = EditParametro("DesdeAlbaran", {140, 58, 100, 23}, 9, QStringLiteral("0"));
    EtiquetaParametro("LabelHastaAlbaran", "Hasta", {250, 62, 50, 17});
    HastaAlbaran = EditParametro("HastaAlbaran", {300, 58, 100, 23}, 9, QStringLiteral("999999999"));
    EtiquetaParametro("LabelFechaLlegada", "Fecha Llegada", {8, 88, 130, 17});
    EditFechaLlegada = EditParametro("EditFechaLlegada", {140, 84, 100, 23}, 10, {});
    EditHoraLlegada = EditParametro("EditHoraLlegada", {250, 84, 80, 23}, 10, {});
    EtiquetaParametro("LabelMatricula", "Matrícula", {8, 114, 130, 17});
    EditMatricula = EditParametro("EditMatricula", {140, 110, 100, 23}, 10, {});
    ColocarVisualizacionPrevia(142);
    // FormCreate writes into the edits, so they must exist before it can run.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfODETLALB::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    // Only the time gets a starting value, in 24-hour form such as 14:05:09; the arrival date
    // starts empty.
    EditHoraLlegada->SetText(Clock::Now().time().toString(QStringLiteral("HH:mm:ss")));
    if (AlbaranEDIDesde == 0 && AlbaranEDIHasta == 0)
        return;
    DesdeAlbaran->SetText(QString::number(AlbaranEDIDesde));
    HastaAlbaran->SetText(QString::number(AlbaranEDIHasta));
    // Reset once taken over, so that a later opening without a preset shows the constructor's
    // range again.
    AlbaranEDIDesde = AlbaranEDIHasta = 0;
}

void TfODETLALB::pbListarClick(TComponent *)
{
    if (Listando())
        return;
    // Asked before the chain below and tested at its end, so the format is looked at even when an
    // edit is wrong. The edits themselves stop at the first invalid one.
    const bool formato = !FormatoDefinido().isEmpty();
    if (!EsEnteroValido(DesdeAlbaran->Text(), QStringLiteral("Desde Albarán")) ||
        !EsEnteroValido(HastaAlbaran->Text(), QStringLiteral("Hasta Albarán")) ||
        !EsFechaValida(EditFechaLlegada->Text(), QStringLiteral("Fecha Llegada")) ||
        !EsHoraValida(EditHoraLlegada->Text(), QStringLiteral("Hora Llegada")) || !formato)
        return;
    // Lives until the method returns, by whichever of the exits below.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    // Looks at the whole table, not at the range typed.
    if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM ALBARAN"), {}, bd::SiHayTabla()).toInt() == 0) {
        MensajeInformacion(QStringLiteral("No existen datos para listar."));
        return;
    }
    const auto motor = MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraDocumentoExpedicion(),
                                      EstructuraLineasDocumentoExpedicion());
    if (!motor)
        return;
    // The lines hang from their header by NumeroAlbaran, which therefore leads the index; Linea
    // keeps them in order within a note.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroAlbaran;Linea"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroAlbaran"));
    TSeleccionDocumentoExpedicion seleccion;
    // The default upper bound, 999999999, is below the int limit of 2147483647, so the conversion
    // holds it.
    seleccion.Desde = DesdeAlbaran->Text().trimmed().toInt();
    seleccion.Hasta = HastaAlbaran->Text().trimmed().toInt();
    TDateTime fecha, hora;
    // The return values are dropped because both texts have passed EsFechaValida and EsHoraValida
    // above.
    TryStrToDate(EditFechaLlegada->Text().trimmed(), fecha);
    TryStrToDateTime(EditHoraLlegada->Text().trimmed(), hora);
    seleccion.FechaLlegada = fecha.ToQDateTime();
    seleccion.HoraLlegada = hora.ToQDateTime();
    seleccion.Matricula = EditMatricula->Text();
    RellenarDocumentoExpedicion(*motor->Temporal, *motor->LTemporal, seleccion);
    motor->ImprimirDocumento();
}

} // namespace qvn
