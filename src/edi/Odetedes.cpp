/*
 * Turns the delivery notes of one customer into despatch messages, one engine call per note. A
 * change of customer looks up its norm, which sets the norm button, relists the configurations and
 * proposes a file name. Generating checks the typed values, reads the note numbers and hands them
 * to the inherited GenerarDocumentos with two callbacks, one writing a note's message and one
 * checking its labels. Two work tables are created with the form, emptied before each note and
 * dropped with the form. A range left in the Expedicion variables is picked up once, on creation.
 */
#include "Odetedes.h"

#include "MDOdette.h"
#include "Odetcfgm.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/dialogs/ServiciosFormularios.h>
#include <genew/maestros/ProgramaAutorizado.h>
#include <genew/modulo/SesionAplicacion.h>
#include <genew/servicios/ParametrosEDI.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/ui/StdCtrls.h>

#include <QDesktopServices>
#include <QFile>
#include <QUrl>

namespace qvn {

// Built on the first call and kept for the life of the program, with the parent form's class as
// its base. Nothing ties a string to its method, so a renamed handler needs both changed.
const TMetaClass &TfODETEDES::StaticMetaClass()
{
    static const TMetaClass meta =
        TMetaClass(QStringLiteral("TfODETEDES"), &TFormExportacionEDI::StaticMetaClass())
            .Method(QStringLiteral("FormCreate"), &TfODETEDES::FormCreate)
            .Method(QStringLiteral("FormDestroy"), &TfODETEDES::FormDestroy)
            .Method(QStringLiteral("EditCodigoClienteChange"), &TfODETEDES::EditCodigoClienteChange)
            .Method(QStringLiteral("DesdeAlbaranExit"), &TfODETEDES::DesdeAlbaranExit)
            .Method(QStringLiteral("rbDESADVClick"), &TfODETEDES::rbDESADVClick)
            .Method(QStringLiteral("pbAccederA_ConfMensajeClick"), &TfODETEDES::pbAccederA_ConfMensajeClick)
            .Method(QStringLiteral("pbGenerarClick"), &TfODETEDES::pbGenerarClick);
    return meta;
}

TfODETEDES::TfODETEDES(TComponent *AOwner)
    : TFormExportacionEDI(AOwner, QStringLiteral("fODETEDES"),
                          QStringLiteral("Exportación de Mensajes EDI de Expediciones"),
                          QStringLiteral("UbicacionAVIEXP"))
{
    ControlesRango({"DesdeAlbaran", "HastaAlbaran", "DesdeFechaAlbaran", "HastaFechaAlbaran"}, "Desde Albarán",
                   "Desde F.Albarán");
    // These are second names for the range boxes kept by the parent form, not new controls, so
    // ControlesRango has to run first.
    DesdeAlbaran = Desde;
    HastaAlbaran = Hasta;
    DesdeFechaAlbaran = DesdeFecha;
    HastaFechaAlbaran = HastaFecha;
    // Puts a label at X and its box 72 further right. At X = 180 the box covers 252 to 342, which
    // leaves 10 before the next label at 352.
    const auto campo = [this](const char *Nombre, const char *Texto, int X) {
        Add<TLabel>(this, QStringLiteral("Label") + QString::fromLatin1(Nombre), TBounds{X, 102, 70, 16},
                    [&](TLabel &l) { l.SetCaption(QString::fromUtf8(Texto)); });
        return Add<TEdit>(this, QString::fromLatin1(Nombre), TBounds{X + 72, 98, 90, 21},
                          [](TEdit &e) { e.SetMaxLength(10); });
    };
    EditFechaLlegada = campo("EditFechaLlegada", "F.Llegada", 8);
    EditHoraLlegada = campo("EditHoraLlegada", "H.Llegada", 180);
    EditMatricula = campo("EditMatricula", "Matrícula", 352);
    // Two choices, each among the buttons of its own panel.
    const auto panel = [this](const char *Nombre, int Y) {
        return Add<TPanel>(this, QString::fromLatin1(Nombre), TBounds{8, Y, 542, 24});
    };
    TPanel *empaque = panel("PanelListaEmpaque", 126);
    TPanel *tipos = panel("PanelTipoMensaje", 152);
    const auto radio = [this](TPanel *Panel, const char *Nombre, const char *Texto, int X, int Ancho) {
        return Add<TRadioButton>(Panel, QString::fromLatin1(Nombre), TBounds{X, 2, Ancho, 19},
                                 [&](TRadioButton &r) { r.SetCaption(QString::fromUtf8(Texto)); });
    };
    rbConListaEmpaque = radio(empaque, "rbConListaEmpaque", "Albarán + Lista Empaque", 4, 180);
    rbSinListaEmpaque = radio(empaque, "rbSinListaEmpaque", "Solo Albarán", 190, 120);
    rbAVIEXP = radio(tipos, "rbAVIEXP", "AVIEXP (ODETTE)", 4, 140);
    rbDESADV = radio(tipos, "rbDESADV", "DESADV (EDIFACT)", 150, 150);
    rbVDA = radio(tipos, "rbVDA", "VDA 4913", 306, 100);
    // The three norm buttons share one handler, which reads which of them is checked. The packing
    // list buttons need none, as their state is read only when generating.
    for (TRadioButton *tipo : {rbAVIEXP, rbDESADV, rbVDA})
        tipo->SetOnClick([this](TComponent *Sender) { rbDESADVClick(Sender); });
    const auto casilla = [this](const char *Nombre, const char *Texto, int X) {
        return Add<TCheckBox>(this, QString::fromLatin1(Nombre), TBounds{X, 180, 200, 19},
                              [&](TCheckBox &c) { c.SetCaption(QString::fromUtf8(Texto)); });
    };
    RetornoDeCarro = casilla("RetornoDeCarro", "Incluir Retorno de Carro", 8);
    VisualizarFichero = casilla("VisualizarFichero", "Visualizar Fichero Generado", 220);
    ControlesFinales(206, QStringLiteral("Generar el fichero del mensaje EDI de Expediciones"),
                     [this] { pbGenerarClick(this); });
    pbAccederA_ConfMensaje =
        Add<TButton>(this, QStringLiteral("pbAccederA_ConfMensaje"), TBounds{300, 298, 100, 25}, [this](TButton &b) {
            b.SetCaption(QStringLiteral("Configuración"));
            b.SetHint(QStringLiteral("Acceso al Maestro de Configuración del Mensaje EDI"));
            b.SetOnClick([this](TComponent *Sender) { pbAccederA_ConfMensajeClick(Sender); });
        });
    Temporal = Add<TQVNTable>(QStringLiteral("Temporal"));
    TemporalContenedores = Add<TQVNTable>(QStringLiteral("TemporalContenedores"));
    for (TQVNTable *tabla : {Temporal, TemporalContenedores})
        tabla->SetDatabaseName(AliasDatabase);

    // Connected once the controls exist: the customer handler touches the norm buttons and the
    // file name, so a change event fired earlier would reach pointers not yet set.
    EditCodigoCliente->SetOnChange([this](TComponent *Sender) { EditCodigoClienteChange(Sender); });
    SetOnCreate([this](TComponent *Sender) { FormCreate(Sender); });
    SetOnDestroy([this](TComponent *Sender) { FormDestroy(Sender); });
}

void TfODETEDES::FormCreate(TComponent *)
{
    ServiciosFormularios().ConfigurarForm(*this, {});
    // The layouts come from TMDOdette, whose engine later receives these same tables, so the two
    // sides cannot drift apart.
    CreacionTablaOK(*Temporal, TMDOdette::EstructuraTemporalAlbaranEDI(), SesionAplicacion.CodigoUsuario);
    CreacionTablaOK(*TemporalContenedores, TMDOdette::EstructuraTemporalContenedoresEDI(),
                    SesionAplicacion.CodigoUsuario);
    rbConListaEmpaque->SetChecked(true);
    rbDESADV->SetChecked(true);
    // The explicit call fills the configuration list whether or not setting the button raises a
    // click of its own.
    rbDESADVClick(this);
    EditFechaLlegada->SetText(DateToStr(DateOf(Now())));
    EditHoraLlegada->SetText(TimeToStr(Now()));
    EditMatricula->SetText(QStringLiteral("0000-XXX"));
    // The packing list's note, taken once.
    ValoresRango(ExpedicionCodigoCliente, ExpedicionDesdeAlbaran, ExpedicionHastaAlbaran, ExpedicionDesdeFecha,
                 ExpedicionHastaFecha);
    // Customer 0 means that no packing list asked for this form, and the arrival date then stays
    // at today as set above.
    if (ExpedicionCodigoCliente != 0)
        EditFechaLlegada->SetText(DateToStr(TDateTime::FromQDateTime(ExpedicionFechaLlegada.startOfDay())));
    // Must come after the two uses above. Clearing the customer alone is enough for the next
    // opening to keep today's arrival date, even though the other variables still hold the old
    // range.
    ExpedicionCodigoCliente = 0;
}

void TfODETEDES::FormDestroy(TComponent *)
{
    // Each table has its own try, so a failure on the first does not keep the second from being
    // dropped.
    for (TQVNTable *tabla : {Temporal, TemporalContenedores})
        try {
            tabla->DeleteTable();
        } catch (const std::exception &) {
            // A table that was never made has nothing to drop.
        }
}

// File names take the typed arrival hour, not the clock. It is read again on each call, so a later
// edit of the box is followed.
QString TfODETEDES::HoraNombre() const
{
    return EditHoraLlegada->Text();
}

void TfODETEDES::rbDESADVClick(TComponent *)
{
    // DESADV is the fallback when neither of the other two is checked. The names here are those of
    // the configurations, with "VDA 4913" in full.
    ListarConfiguraciones({rbAVIEXP->Checked() ? QStringLiteral("AVIEXP")
                           : rbVDA->Checked()  ? QStringLiteral("VDA 4913")
                                               : QStringLiteral("DESADV")});
}

// Runs on each change of the customer box and stops when MostrarCliente gives 0. A norm that
// matches none of the three leaves the button as it was.
void TfODETEDES::EditCodigoClienteChange(TComponent *)
{
    const int codigo = MostrarCliente();
    if (codigo == 0 || !MDOdette)
        return;
    NormaMensaje = MDOdette->GetNormaEDIConfigClienteExpediciones(codigo);
    if (NormaMensaje == QLatin1String("AVIEXP"))
        rbAVIEXP->SetChecked(true);
    else if (NormaMensaje == QLatin1String("DESADV"))
        rbDESADV->SetChecked(true);
    else if (NormaMensaje == QLatin1String("VDA 4913"))
        rbVDA->SetChecked(true);
    // The list must be rebuilt for the new norm before a configuration can be selected in it. For
    // a customer on "VDA 4913", rbVDA is checked, the list shows that norm's configurations, and
    // the customer's own one is then picked.
    rbDESADVClick(this);
    SeleccionarConfiguracion(MDOdette->GetCodigoConfiguracionEDI(QString(), QStringLiteral("Expediciones"),
                                                                 NormaMensaje, QString::number(codigo), QString()));
    ProponerNombreFichero(DesdeAlbaran->Text(), {}, HoraNombre());
}

void TfODETEDES::DesdeAlbaranExit(TComponent *)
{
    DesdeExit();
}

void TfODETEDES::pbAccederA_ConfMensajeClick(TComponent *)
{
    // The cast gives null when no form comes back or it is of another class, and the lookup is
    // then skipped. If the selected configuration is not found, the master is closed instead of
    // being left on some other record.
    auto *maestro = dynamic_cast<TfODETCFGM *>(AbrirProgramaAutorizado(
        QStringLiteral("Maestro de Configuración de Mensajes EDI"), QStringLiteral("fODETCFGM")));
    if (maestro && !maestro->Table1->FindKey({CodigoConfiguracion()}))
        maestro->Close();
}

// Judges the note by its first packing line, where one label of either kind is enough. A line
// without a container label but with a package label passes; two empty labels, or no line at all,
// give the warning. A message without packing list needs no labels and runs no query.
bool TfODETEDES::EtiquetasGeneradas(int NumeroAlbaran)
{
    if (!rbConListaEmpaque->Checked())
        return true;
    const QVariantMap primera = bd::Fila(QStringLiteral("SELECT TOP 1 NumeroEtiquetaContenedor, NumeroEtiquetaEnvase "
                                                        "FROM LPACKING WHERE NumeroAlbaran = ? ORDER BY Linea"),
                                         {NumeroAlbaran}, bd::SiHayTabla());
    // With no row the map is empty and both values read as empty text, so a note without packing
    // lines ends in the warning below.
    if (!primera.value(QStringLiteral("NumeroEtiquetaContenedor")).toString().isEmpty() ||
        !primera.value(QStringLiteral("NumeroEtiquetaEnvase")).toString().isEmpty())
        return true;
    MensajeAviso(QStringLiteral("¡ Debe generar previamente las etiquetas del albarán N. %1 !").arg(NumeroAlbaran));
    return false;
}

void TfODETEDES::pbGenerarClick(TComponent *)
{
    // Every check speaks: a wrong date and a missing plate give two warnings.
    bool valido = EsFechaValida(DesdeFechaAlbaran->Text(), QStringLiteral("Desde Fecha Albaran")) &&
                  EsFechaValida(HastaFechaAlbaran->Text(), QStringLiteral("Hasta Fecha Albaran")) &&
                  EsFechaValida(EditFechaLlegada->Text(), QStringLiteral("Llegada")) &&
                  EsHoraValida(EditHoraLlegada->Text(), QStringLiteral("Llegada"));
    // VDA 4913 goes out without a plate, while AVIEXP and DESADV need one.
    if (EditMatricula->Text().trimmed().isEmpty() && !rbVDA->Checked()) {
        MensajeAviso(QStringLiteral("¡Debe rellenar el Número de Matrícula!"));
        valido = false;
    }
    int cliente = 0, desde = 0, hasta = 0;
    // The range is looked at only once the values above are valid, which also keeps its own
    // warnings from piling onto theirs. It fills the customer and both note numbers used by the
    // query.
    if (!valido ||
        !RangoTecleado(QStringLiteral("Desde Fecha Albaran"), QStringLiteral("Hasta Fecha Albaran"),
                       QStringLiteral("Desde Albarán"), QStringLiteral("Hasta Albarán"), cliente, desde, hasta))
        return;
    MostrarEstado(QStringLiteral("Inicio de Proceso de Generación"));
    // The numbers are all collected before the first message is written. A note must fit both
    // ranges: number 105 between 100 and 110 is still left out if its date falls outside. Date,
    // then number, sets the order of generation.
    QList<int> albaranes;
    for (const QVariantMap &fila : bd::Filas(
             QStringLiteral("SELECT NumeroAlbaran FROM ALBARAN WHERE CodigoCliente = ? AND Fecha >= ? AND Fecha <= ? "
                            "AND NumeroAlbaran >= ? AND NumeroAlbaran <= ? ORDER BY Fecha, NumeroAlbaran"),
             {cliente, StrToDate(DesdeFechaAlbaran->Text()).ToQDateTime(),
              StrToDate(HastaFechaAlbaran->Text()).ToQDateTime(), desde, hasta}))
        albaranes << fila.value(QStringLiteral("NumeroAlbaran")).toInt();
    // The engine is given the short "VDA", whereas the configuration list and the customer's norm
    // use "VDA 4913", so one must not be reused for the other.
    const QString tipo = rbAVIEXP->Checked() ? QStringLiteral("AVIEXP")
                         : rbVDA->Checked()  ? QStringLiteral("VDA")
                                             : QStringLiteral("DESADV");
    GenerarDocumentos(
        albaranes, QStringLiteral("Albaran"), DesdeAlbaran->Text(),
        [&](int Numero, const QString &Archivo) {
            // Each note's message holds its own articles and containers only.
            Temporal->EmptyTable();
            // Both tables are emptied for each note because they are shared by the whole run; rows
            // left from one note would end up in the next message.
            TemporalContenedores->EmptyTable();
            return MDOdette->GenerarAlbaranEDI(Numero, Archivo, CodigoConfiguracion(), tipo, EditMatricula->Text(),
                                               EditHoraLlegada->Text(), EditFechaLlegada->Text(),
                                               rbConListaEmpaque->Checked(), RetornoDeCarro->Checked(), Temporal,
                                               TemporalContenedores);
        },
        [this](int Numero) { return EtiquetasGeneradas(Numero); });
    // Read back from the box after generating, so it is the name held there at that moment. A file
    // that does not exist is passed over quietly; the warning is only for one that cannot be
    // opened.
    const QString archivo = EditNombreFicheroMensajeEDI->Text();
    if (VisualizarFichero->Checked() && QFile::exists(archivo) &&
        !QDesktopServices::openUrl(QUrl::fromLocalFile(archivo)))
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
}

} // namespace qvn
