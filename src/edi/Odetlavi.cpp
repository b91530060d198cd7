/*
 * Collects a range of delivery notes, a pickup window and an arrival date, and prints them as one
 * document run. FormCreate fills the form from the two globals when a caller has set them, and
 * clears them again. pbListarClick checks each edit, converts the texts into a selection with
 * FechaHoraAviso, lets RellenarAvisoTransportista fill the header and line tables of the print
 * engine and prints. The checks have to come first, because the conversions report no failure.
 */
#include "Odetlavi.h"

#include "ExpedicionEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/impresos/Genelimp.h>
#include <genew/listados/CajaFormatoImpreso.h>
#include <platform/rtl/Conversions.h>
#include <platform/ui/StdCtrls.h>

namespace qvn {

// They carry the range from the caller to the next form created. Zero in both stands for no
// preset.
int AlbaranAvisoDesde = 0, AlbaranAvisoHasta = 0;

namespace {

// Turns a typed text into a date and time value. Hora chooses the conversion: true for a time such
// as 08:30, false for a plain date. The outcome of the conversion is not handed on, so callers
// validate the text beforehand; blanks around it do no harm.
QDateTime FechaHoraAviso(const QString &Texto, bool Hora)
{
    TDateTime valor;
    if (Hora)
        TryStrToDateTime(Texto.trimmed(), valor);
    else
        TryStrToDate(Texto.trimmed(), valor);
    return valor.ToQDateTime();
}

} // namespace

// The static local is built once, on the first call, and the same object is returned from then on.
const TMetaClass &TfODETLAVI::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfODETLAVI"), &TFormListadoAlmacen::StaticMetaClass())
                                       .Method(QStringLiteral("FormCreate"), &TfODETLAVI::FormCreate)
                                       .Method(QStringLiteral("pbListarClick"), &TfODETLAVI::pbListarClick);
    return meta;
}

TfODETLAVI::TfODETLAVI(TComponent *AOwner)
    : TFormListadoAlmacen(AOwner, QStringLiteral("fODETLAVI"), QStringLiteral("Aviso Transporte"))
{
    SetCaption(QStringLiteral("Listado de Documento de Aviso a Transportista"));
    SetClientSize(460, 280);
    EtiquetaParametro("LabelDesdeAlbaran", "Desde Albarán", {8, 62, 130, 17});
    DesdeAlbaran = EditParametro("DesdeAlbaran", {140, 58, 100, 23}, 9, QStringLiteral("0"));
    EtiquetaParametro("LabelHastaAlbaran", "Hasta", {250, 62, 50, 17});
    HastaAlbaran = EditParametro("HastaAlbaran", {300, 58, 100, 23}, 9, QStringLiteral("999999999"));
    EtiquetaParametro("LabelFechaRecogida", "Fecha Recogida", {8, 88, 130, 17});
    EditFechaRecogida = EditParametro("EditFechaRecogida", {140, 84, 100, 23}, 10, {});
    EtiquetaParametro("LabelDesdeHora", "de", {250, 88, 30, 17});
    EditDesdeHoraRecogida = EditParametro("EditDesdeHoraRecogida", {280, 84, 70, 23}, 10, {});
    EtiquetaParametro("LabelHastaHora", "a", {360, 88, 20, 17});
    EditHastaHoraRecogida = EditParametro("EditHastaHoraRecogida", {380, 84, 70, 23}, 10, {});
    EtiquetaParametro("LabelFechaLlegada", "Fecha Llegada", {8, 114, 130, 17});
    EditFechaLlegada = EditParametro("EditFechaLlegada", {140, 110, 100, 23}, 10, {});
    ColocarVisualizacionPrevia(142);
    // Hooked up last, since FormCreate needs the edits created above.
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
}

void TfODETLAVI::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    CargarFormatos();
    // Without a preset the edits keep the constructor's range, 0 to 999999999. A single value
    // other than zero makes both be copied.
    if (AlbaranAvisoDesde == 0 && AlbaranAvisoHasta == 0)
        return;
    DesdeAlbaran->SetText(QString::number(AlbaranAvisoDesde));
    HastaAlbaran->SetText(QString::number(AlbaranAvisoHasta));
    // Cleared after copying, so the preset serves one form only.
    AlbaranAvisoDesde = AlbaranAvisoHasta = 0;
}

// Nothing is created or read from the database until the edits and the format have passed. From
// there each early return leaves without printing.
void TfODETLAVI::pbListarClick(TComponent *)
{
    if (Listando())
        return;
    // Fetched ahead of the edit checks, which end at the first failure; tested last, it would
    // otherwise be skipped whenever an edit is wrong.
    const bool formato = !FormatoDefinido().isEmpty();
    if (!EsEnteroValido(DesdeAlbaran->Text(), QStringLiteral("Desde Albarán")) ||
        !EsEnteroValido(HastaAlbaran->Text(), QStringLiteral("Hasta Albarán")) ||
        !EsFechaValida(EditFechaRecogida->Text(), QStringLiteral("Fecha Recogida")) ||
        !EsHoraValida(EditDesdeHoraRecogida->Text(), QStringLiteral("Desde Hora Recogida")) ||
        !EsHoraValida(EditHastaHoraRecogida->Text(), QStringLiteral("Hasta Hora Recogida")) ||
        !EsFechaValida(EditFechaLlegada->Text(), QStringLiteral("Fecha Llegada")) || !formato)
        return;
    // Stays in force to the end of the method, through filling and printing.
    const TListadoEnCurso enCurso(*this, QStringLiteral("Creando informe..."));
    // Counts the table as a whole, before any print engine is created.
    if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM ALBARAN"), {}, bd::SiHayTabla()).toInt() == 0) {
        MensajeInformacion(QStringLiteral("No existen datos para listar."));
        return;
    }
    // The two structures describe the columns of the header and line tables, so they must be the
    // ones that RellenarAvisoTransportista fills.
    const auto motor = MotorImpresion(EditFormatoImpreso->Elegido(), EstructuraCabeceraAvisoTransportista(),
                                      EstructuraLineasAvisoTransportista());
    if (!motor)
        return;
    // Index and master field both start from NumeroAlbaran, so each header meets its own lines,
    // ordered by Linea.
    motor->LTemporal->SetIndexFieldNames(QStringLiteral("NumeroAlbaran;Linea"));
    motor->LTemporal->SetMasterFields(QStringLiteral("NumeroAlbaran"));
    TSeleccionAvisoTransportista seleccion;
    seleccion.Desde = DesdeAlbaran->Text().trimmed().toInt();
    seleccion.Hasta = HastaAlbaran->Text().trimmed().toInt();
    // Dates and times go through different conversions: the two pickup hours pass true, the pickup
    // and arrival dates false. The pickup day and its hours stay separate values in the selection.
    seleccion.FechaRecogida = FechaHoraAviso(EditFechaRecogida->Text(), false);
    seleccion.DesdeHoraRecogida = FechaHoraAviso(EditDesdeHoraRecogida->Text(), true);
    seleccion.HastaHoraRecogida = FechaHoraAviso(EditHastaHoraRecogida->Text(), true);
    seleccion.FechaLlegada = FechaHoraAviso(EditFechaLlegada->Text(), false);
    RellenarAvisoTransportista(*motor->Temporal, *motor->LTemporal, seleccion);
    motor->ImprimirDocumento();
}

} // namespace qvn
