// The module of the invoicing run, its temporary tables and the run itself.
#include "Factfac3.h"

#include "Factfac3Interno.h"
#include "GanchosTributarios.h"
#include "MDFacturacion.h"
#include "SentenciasVentas.h"

#include <genew/core/AperturaTablas.h>
#include <genew/core/EstructuraTablas.h>
#include <genew/core/InstalacionInicial.h>
#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesSistema.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/data/TraduccionExcepciones.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/GanchosPrograma.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/servicios/ServiciosDocumentos.h>
#include <platform/data/Field.h>
#include <platform/rtl/Textos.h>
#include <platform/sql/SqlEngine.h>

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace qvn {

using namespace ventas;
using namespace facturacion;

// -1 means that no series was chosen, and FacturacionAutomatica then asks for the note's own. Any
// other value, 0 included, is used as the series.
int CodigoSerieFacturacion = -1;
QString FuncionSerieFacturacion;
QString ModalidadIVASerieFacturacion;
// A reference, not a copy: both names reach the same variable, so resetting CodigoSerieFacturacion
// resets this too. The same holds for the VAT pair below.
int &SerieFacturacion = CodigoSerieFacturacion;
QString &ModalidadIVAFacturacion = ModalidadIVASerieFacturacion;

// These choices are global and outlive any module. FacturacionAutomatica does not clear them, so a
// series set for one run also applies to the next until this is called.
void InicializaParametrosFacturacion()
{
    CodigoSerieFacturacion = -1;
    FuncionSerieFacturacion.clear();
    ModalidadIVASerieFacturacion.clear();
}

TValidacionesFacturacion &ValidacionesFacturacion()
{
    // One object for the whole program, handed out by reference so that a check assigned to it
    // stays in place. A member left empty makes Validacion fall back to the sales module.
    static TValidacionesFacturacion validaciones;
    return validaciones;
}

namespace facturacion {

namespace {
int ambitosBloqueo = 0; // the nested scopes holding the lock
}

// Takes the invoicing lock in the outermost scope and merely counts in nested ones. An outer scope
// goes from 0 to 1 and locks, an inner one from 1 to 2; their ends count back to 1 and then 0,
// where the lock is released. The count is an unsynchronised global, so the scopes have to open
// and close on one thread.
TBloqueoFacturacion::TBloqueoFacturacion()
{
    if (ambitosBloqueo == 0) {
        try {
            ModuloDatos->LockTableON(NombreBloqueo);
        } catch (const sql::SqlError &error) {
            // Only a lock held elsewhere is turned into a readable message; other database errors
            // go on unchanged.
            if (error.kind() != sql::SqlError::Kind::Locked)
                throw;
            throw Exception(TraducirExcepcion(error.text()).Texto);
        }
    }
    // Counted after the lock is taken. If taking it throws, the count stays at 0 and, as the
    // constructor did not finish, no destructor runs to lower it.
    ++ambitosBloqueo;
}

TBloqueoFacturacion::~TBloqueoFacturacion()
{
    if (--ambitosBloqueo == 0)
        ModuloDatos->LockTableOFF();
}

bool TBloqueoFacturacion::Tomado()
{
    return ambitosBloqueo > 0;
}

} // namespace facturacion

namespace {

// The selection table of a run. Its primary index starts with ControlDeshacer, the field that
// SetRange later limits, and ends in NumeroAlbaran and Linea, so rows with zeros there sort first:
// the customer's heading, then the note's heading, then its lines. The Descripcion size of 100 is
// the length LlenarSeleccion cuts to.
const QString EstructuraSeleccion =
    QStringLiteral("Tabla Temporal\r\n"
                   "/C/1/ControlDeshacer/ftString/1/*/\r\n"
                   "/C/2/NumeroFactura/ftInteger/0/*/\r\n"
                   "/C/3/CodigoCliente/ftInteger/0/*/\r\n"
                   "/C/4/SuPedido/ftString/30/*/\r\n"
                   "/C/5/NumeroAlbaran/ftInteger/0/*/\r\n"
                   "/C/6/Linea/ftInteger/0/*/\r\n"
                   "/C/7/Descripcion/ftString/100/\r\n"
                   "/C/8/Cantidad/ftFloat/0/\r\n"
                   "/C/9/Precio/ftFloat/0/\r\n"
                   "/C/10/Dto1/ftFloat/0/\r\n"
                   "/C/11/Dto2/ftFloat/0/\r\n"
                   "/C/12/Dto3/ftFloat/0/\r\n"
                   "/C/13/Importe/ftFloat/0/\r\n"
                   "/C/14/Seleccionado/ftString/1/\r\n"
                   "/C/15/CodigoClienteFactura/ftInteger/0/\r\n"
                   "/I/1/<Primary>/ControlDeshacer;NumeroFactura;CodigoCliente;SuPedido;NumeroAlbaran;Linea");

// The structure of a company table as a temporary one: its lines without the
// table's name, headed by Encabezado; NumeroFacturaReal added as column 999.
QString EstructuraTemporalDe(const QString &Archivo, const QString &Tabla, const QString &Encabezado,
                             bool ConNumeroReal)
{
    QString texto = GetScriptCfgTabla(Tabla, Archivo, {});
    // The extra column goes in just before the first index, while the lines still carry the table
    // name this search relies on; the removal of the name has to come afterwards.
    if (ConNumeroReal)
        texto.replace(Tabla + QStringLiteral("/I/1/"), Tabla + QStringLiteral("/C/999/NumeroFacturaReal/ftInteger/0/") +
                                                           CRLF + Tabla + QStringLiteral("/I/1/"));
    // A line such as FACTURA/C/3/... becomes /C/3/..., the form of a structure that belongs to no
    // named table.
    texto.replace(Tabla + QStringLiteral("/C"), QStringLiteral("/C"));
    texto.replace(Tabla + QStringLiteral("/I"), QStringLiteral("/I"));
    return Encabezado + CRLF + texto;
}

// The installation's structure text, read once per structure file: every
// run makes its tables from it, and reading it is most of a run's cost.
const QString &EstructuraInstalacion()
{
    static QString ruta;
    static QDateTime modificado;
    static QString texto;
    const QString actual = ArchivoDatabaseTxt();
    const QDateTime fecha = QFileInfo(actual).lastModified();
    // Read again when the path changes, when the file has a new modification time, or when the
    // last reading gave no text, so an empty result is not kept.
    if (actual != ruta || fecha != modificado || texto.isEmpty()) {
        const ArchivoCfg archivo = GetArchivoCfgInstalacion();
        // Warnings appear when the file is read, not on every run that uses the kept text.
        for (const QString &aviso : archivo.Avisos)
            MensajeAviso(aviso);
        ruta = actual;
        modificado = fecha;
        texto = archivo.Texto;
    }
    return texto;
}

// The structures of the run's copies of FACTURA and LALBARAN, made again
// only when the installation's structure text is read again: cutting them
// out of that text was a fifth of making the module.
struct TEstructurasCopias
{
    QString Instalacion, Factura, Lineas;
};

const TEstructurasCopias &EstructurasCopias()
{
    static TEstructurasCopias copias;
    const QString &archivo = EstructuraInstalacion();
    // Compares the identity of the text, not its characters: the kept copy shares its buffer with
    // the text of EstructuraInstalacion until that is assigned anew. Since the copy keeps the old
    // buffer alive, a new text cannot land at the same address and pass for the old one.
    if (copias.Instalacion.isEmpty() || !copias.Instalacion.isSharedWith(archivo))
        copias = {archivo,
                  EstructuraTemporalDe(archivo, QStringLiteral("FACTURA"), QStringLiteral("Tabla Temporal 2"), true),
                  EstructuraTemporalDe(archivo, QStringLiteral("LALBARAN"), QStringLiteral("Tabla Temporal 3"), false)};
    return copias;
}

TQVNTable *CrearTemporal(TComponent *Owner, const QString &Nombre)
{
    auto *tabla = new TQVNTable(Owner);
    tabla->SetName(Nombre);
    return tabla;
}

// The test document of the signature: beside the program, else in its installed data folder.
QString ArchivoDummyPDF()
{
    const QString directorio = ParametrosAplicacion.DirectorioAplicacion.isEmpty()
                                   ? QCoreApplication::applicationDirPath()
                                   : ParametrosAplicacion.DirectorioAplicacion;
    const QString propio = QDir(directorio).filePath(QStringLiteral("Dummy.pdf"));
    if (QFileInfo::exists(propio))
        return propio;
    const QString instalada = CarpetaEstructurasInstalada(directorio);
    // The path returned here is not checked, so it can name a file that does not exist.
    return instalada.isEmpty() ? propio : QDir(instalada).filePath(QStringLiteral("Dummy.pdf"));
}

// A check of the run: the one put in its place, else the sales module's own.
QString Validacion(const std::function<QString(const QString &)> &Puesta,
                   QString (TMDFacturacion::*Propia)(const QString &), const QString &Opciones)
{
    // A check that has been put in place replaces the module's own completely; the two are not
    // combined. An empty answer means no objection, which is also the result when there is neither
    // a check nor a module.
    if (Puesta)
        return Puesta(Opciones);
    return MDFacturacion ? (MDFacturacion->*Propia)(Opciones) : QString();
}

// "$Error$ " and "$Warning$ " taken out of a check's report.
QString TextoValidacion(QString Respuesta)
{
    return Respuesta.remove(QStringLiteral("$Error$ ")).remove(QStringLiteral("$Warning$ "));
}

} // namespace

const TMetaClass &TfFACTFAC3::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TfFACTFAC3"), &TDataModule::StaticMetaClass());
    return meta;
}

TfFACTFAC3::TfFACTFAC3(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("fFACTFAC3"));
    // The filter handler is attached before CreacionTablaTemporal opens the table. Creating the
    // module also empties the three tables, so an earlier selection does not survive it.
    Temporal = CrearTemporal(this, QStringLiteral("Temporal"));
    Temporal->SetOnFilterRecord([this](TDataSet *DataSet, bool &Accept) { TemporalFilterRecord(DataSet, Accept); });
    TMPFactura = CrearTemporal(this, QStringLiteral("TMPFactura"));
    TMPLAlbaran = CrearTemporal(this, QStringLiteral("TMPLAlbaran"));
    CreacionTablaTemporal();
}

TfFACTFAC3::~TfFACTFAC3()
{
    // Each table is closed in its own try, so one failure does not leave the others open and no
    // exception escapes the destructor. The objects themselves belong to the module as their
    // owner, which deletes them.
    for (TQVNTable *tabla : {Temporal, TMPFactura, TMPLAlbaran}) {
        try {
            tabla->Close();
        } catch (const std::exception &) {
            // The table stays for the next run, which empties it.
        }
    }
}

void TfFACTFAC3::CreacionTablaTemporal()
{
    // Obtained before the write block opens, so that reading the structure file and showing its
    // warnings do not happen inside the transaction.
    const TEstructurasCopias &copias = EstructurasCopias();
    // The three tables emptied in one commit: a module is made for every note invoiced.
    TEscrituraEnBloque bloque;
    AperturaTablaTemporalProcesoOK(*Temporal, EstructuraSeleccion, SesionAplicacion.CodigoUsuario);
    AperturaTablaTemporalProcesoOK(*TMPFactura, copias.Factura, SesionAplicacion.CodigoUsuario);
    AperturaTablaTemporalProcesoOK(*TMPLAlbaran, copias.Lineas, SesionAplicacion.CodigoUsuario);
}

void TfFACTFAC3::TemporalFilterRecord(TDataSet *DataSet, bool &Accept)
{
    Accept = DataSet->FieldByName(QStringLiteral("Linea"))->AsInteger() == 0;
}

bool TfFACTFAC3::AvisarFacturasImporteNegativo()
{
    // Corrective invoices are expected to be negative, so they are not asked about. The parameter
    // has to contain SI, not equal it.
    if (FuncionSerieFacturacion == u"Facturas Rectificativas" ||
        !MDFacturacion->Parametro(QStringLiteral("AvisoPorFacturaNeg")).contains(QLatin1String("SI")))
        return false;
    // Each invoice with a negative sum gives one row with the value 1, and without any there is no
    // row. Amounts of -100 and 40 sum to -60 and give a row; 100 and -30 give none. Headings carry
    // no amount and do not affect the sum.
    const QString respuesta = EjecutarSentenciaSQL(
        QStringLiteral("SELECT COUNT(DISTINCT(NumeroFactura)) FROM ") + Temporal->TableName() +
            QStringLiteral(" WHERE NumeroFactura > 0 GROUP BY NumeroFactura HAVING SUM(Importe) < 0"),
        ConexionDatabaseGeneral, QStringLiteral("Silenciosa"));
    return Entero(respuesta) != 0;
}

// Returns true when the run may go on. An empty answer passes at once, and a text without a marker
// is shown and passes. A warning is shown and leaves the decision to the user, while an error
// stops without asking, even if a warning comes with it. On a stop, Msg receives the text without
// its markers.
bool TfFACTFAC3::ValidacionAceptada(const QString &Respuesta, const QString &Titulo, QString &Msg)
{
    if (Respuesta.isEmpty())
        return true;
    const bool error = Respuesta.contains(QLatin1String("$Error$"));
    const bool aviso = Respuesta.contains(QLatin1String("$Warning$"));
    const QString texto = TextoValidacion(Respuesta);
    if (GanchosArranque().VisualizarDetalleOpciones)
        GanchosArranque().VisualizarDetalleOpciones(
            texto, Titulo, QStringLiteral("Interprete=HTML") + CRLF + QStringLiteral("Formato=640,480"));
    if (error) {
        Msg = texto;
        return false;
    }
    if (!aviso)
        return true;
    // Starts as NO, so a question that leaves the value untouched stops the run.
    QString respuesta = QStringLiteral("NO");
    MensajeConfirmacion(QStringLiteral("¿Desea continuar con el proceso en cualquier caso?"), QStringLiteral("NO"),
                        respuesta);
    if (respuesta != u"NO")
        return true;
    Msg = texto;
    return false;
}

// Replaces the selection with one note. For note 500 the rows are 0/0 for the customer, 500/0 for
// the note, and 500/1, 500/2 and so on for its open lines, all under the same invoice number. The
// whole filling is one write block.
void TfFACTFAC3::LlenarSeleccion(int NumeroAlbaran, int NumeroFactura, const QVariantMap &Nota)
{
    TEscrituraEnBloque bloque;
    // Rows of an earlier note would otherwise be invoiced along with this one.
    VaciarTabla(*Temporal);
    const int cliente = Nota.value(QStringLiteral("CodigoCliente")).toInt();
    const QVariantMap datosCliente = bd::Fila(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"), {cliente});
    // Leaves the new row in append state so that the caller can add more fields; every call
    // therefore needs a Post after it.
    const auto fila = [&](int Albaran, int Linea, const QString &Descripcion) {
        Temporal->Append();
        Temporal->FieldByName(QStringLiteral("ControlDeshacer"))->SetAsString(QStringLiteral("*"));
        Temporal->FieldByName(QStringLiteral("Seleccionado"))->SetAsString(QStringLiteral("*"));
        Temporal->FieldByName(QStringLiteral("NumeroFactura"))->SetAsInteger(NumeroFactura);
        Temporal->FieldByName(QStringLiteral("CodigoCliente"))->SetAsInteger(cliente);
        Temporal->FieldByName(QStringLiteral("CodigoClienteFactura"))->SetAsInteger(cliente);
        Temporal->FieldByName(QStringLiteral("NumeroAlbaran"))->SetAsInteger(Albaran);
        Temporal->FieldByName(QStringLiteral("Linea"))->SetAsInteger(Linea);
        Temporal->FieldByName(QStringLiteral("Descripcion"))->SetAsString(Descripcion.left(100));
    };
    fila(0, 0,
         QStringLiteral("Cliente: ") + QString::number(cliente) + QStringLiteral(" - ") +
             datosCliente.value(QStringLiteral("Nombre")).toString());
    Temporal->Post();
    fila(NumeroAlbaran, 0,
         QStringLiteral("Albarán Nº ") + QString::number(NumeroAlbaran) + QStringLiteral(" de Fecha ") +
             Nota.value(QStringLiteral("Fecha")).toDateTime().toString(QStringLiteral("dd/MM/yyyy")));
    Temporal->Post();

    const Decimal cambio = Importe(Nota.value(QStringLiteral("Cambio")));
    // Only lines free of any invoice: a provisional number already counts as invoiced.
    for (const QVariantMap &linea : bd::Filas(
             QStringLiteral("SELECT Linea, CodigoArticulo, Descripcion, Cantidad, Precio, Dto1, Dto2, Dto3, Importe "
                            "FROM LALBARAN WHERE NumeroAlbaran = ? AND ISNULL(NumeroFactura, 0) = 0 AND "
                            "ISNULL(NumeroFacturaProvisional, 0) = 0 ORDER BY NumeroAlbaran, Linea"),
             {NumeroAlbaran})) {
        fila(NumeroAlbaran, linea.value(QStringLiteral("Linea")).toInt(),
             linea.value(QStringLiteral("CodigoArticulo")).toString() + QStringLiteral(" - ") +
                 linea.value(QStringLiteral("Descripcion")).toString());
        for (const QString &campo : {QStringLiteral("Cantidad"), QStringLiteral("Precio"), QStringLiteral("Dto1"),
                                     QStringLiteral("Dto2"), QStringLiteral("Dto3")})
            Temporal->FieldByName(campo)->SetAsBCD(Importe(linea.value(campo)));
        const Decimal importe = Importe(linea.value(QStringLiteral("Importe")));
        // A zero rate leaves the amount as it stands. Just the amount is converted; price and
        // discounts are copied in the note's own terms.
        Temporal->FieldByName(QStringLiteral("Importe"))
            ->SetAsBCD(cambio.IsZero() ? importe : ModuloDatos->ValorAlCambio(importe, cambio));
        Temporal->Post();
    }
}

// Invoices one note and returns the real invoice number, or 0 when it ends without one. The checks
// that need no lock come first; then, under the lock, a number is found, the selection filled, the
// invoice prepared and finally written. Msg explains errors and rejected checks, but can be empty
// with a 0, as for a missing note or one already invoiced.
int TfFACTFAC3::FacturacionAutomatica(int NumeroAlbaran, QString &Msg)
{
    Msg.clear();
    // The switches as they stand now, whoever changed them since the module opened them: the row read
    // again into the open table (closing and opening it made its fields anew, a fifth of a run).
    MDFacturacion->Parametros->Refresh();
    QVariantMap nota;
    try {
        nota = bd::Fila(QStringLiteral("SELECT * FROM ALBARAN WHERE NumeroAlbaran = ?"), {NumeroAlbaran});
    } catch (const sql::SqlError &error) {
        // A note that cannot be read is a failure, not a note missing.
        Msg = QStringLiteral("Error: ") + TextoExcepcion(error);
        MensajeAviso(QStringLiteral("Se han producido errores en el proceso. Motivo: ") + Msg);
        return 0;
    }
    if (nota.isEmpty())
        return 0;
    const TValidacionesFacturacion &validaciones = ValidacionesFacturacion();
    if (!ValidacionAceptada(Validacion(validaciones.General, &TMDFacturacion::ValidacionPreviaFacturacionGeneral, {}),
                            QStringLiteral("Validación previa de Facturación General"), Msg))
        return 0;
    // A series chosen beforehand wins over the one the sales module finds for the note. In both,
    // -1 means none.
    const int serie = CodigoSerieFacturacion != -1 ? CodigoSerieFacturacion
                                                   : MDFacturacion->SerieFacturacionAutomatica(NumeroAlbaran);
    if (serie == -1) {
        MensajeAviso(QStringLiteral("¡La serie para facturar el albarán no está definida!"));
        return 0;
    }
    const TRegimenesTributarios regimenes = ModuloDatos->RegimenesTributarios();
    // Both channels would each generate the invoice.
    if (regimenes.TieneTicketBAI == u"SI" && regimenes.TieneSDH == u"SI") {
        Msg = QStringLiteral("Error: La empresa tiene activados a la vez TicketBAI y SDH; no se puede facturar.");
        MensajeAviso(QStringLiteral("Se han producido errores en el proceso. Motivo: ") + Msg);
        return 0;
    }
    // The company's certificate is tried on a test document before anything is taken.
    if (regimenes.TieneTicketBAI == u"SI" &&
        !FirmarPDF(ArchivoDummyPDF(), CarpetaTemporalWindows() + QStringLiteral("Dummy_signed.pdf")))
        return 0;

    // Declared outside the try because it is returned after the lock's scope has ended.
    int numeroReal = 0;
    try {
        // Held until the try block is left, by its end, a return or an exception. The choice of
        // number and the writing share this scope, so another run that takes the lock cannot get
        // the same number in between.
        TBloqueoFacturacion bloqueo;
        // Asked under the lock: a test made earlier could be outdated by a run that finished in
        // the meantime.
        if (MDFacturacion->EsAlbaranFacturado(NumeroAlbaran, 0))
            return 0;
        // With the parameter set, note 500 becomes invoice 500 and the series' next free number is
        // not looked up.
        const int numero = MDFacturacion->Parametro(QStringLiteral("ForzarNFacturaANAlbaran")) == u"SI"
                               ? NumeroAlbaran
                               : MDFacturacion->SiguienteFacturaDisponible(serie);
        // 0 is no number either: the invoice tables could not be read.
        if (numero <= 0) {
            Msg = QStringLiteral("Error: No se ha podido determinar un número de factura para la serie ") +
                  QString::number(serie) + QStringLiteral(".");
            return 0;
        }
        LlenarSeleccion(NumeroAlbaran, numero, nota);
        const int empresaSerie =
            int(Entero(Sql(QStringLiteral("SELECT EmpresaContable FROM SERIE WHERE Codigo = ") + QString::number(serie),
                           QStringLiteral("Silenciosa"))));
        // A series without an accounting company reads as 0, and the session's company takes its
        // place.
        EmpresaContable = empresaSerie != 0 ? empresaSerie : SesionAplicacion.CodigoEmpresa;
        FechaFacturacion = QStringLiteral("Fecha Albaran");
        // LlenarSeleccion marks every row with an asterisk in ControlDeshacer, so the range covers
        // the whole selection. The filter is then switched off because with it on the lines would
        // stay hidden and only the headings be seen.
        Temporal->SetRange({QStringLiteral("*")}, {QStringLiteral("*")});
        Temporal->SetFiltered(false);

        // Comes after the filling because the check receives the table's name and reads the
        // selection from there.
        if (!ValidacionAceptada(Validacion(validaciones.Provisional,
                                           &TMDFacturacion::ValidacionPreviaFacturacionProvisional,
                                           QStringLiteral("TablaTemporal=") + Temporal->TableName()),
                                QStringLiteral("Validación previa de Facturación Provisional"), Msg))
            return 0;
        // Also depends on the filled table, whose amounts it sums. Here an explicit SI is required
        // to continue; any other answer ends the run with 0 and an empty Msg.
        if (AvisarFacturasImporteNegativo()) {
            QString respuesta = QStringLiteral("NO");
            MensajeConfirmacion(QStringLiteral("¡ Se va a realizar una factura negativa en una serie NO rectificativa "
                                               "!. ¿ Quieres continuar de todas maneras ?"),
                                QStringLiteral("NO"), respuesta);
            if (respuesta != u"SI")
                return 0;
        }
        FechaInicioPeriodo.clear();
        FechaFinalPeriodo.clear();
        Msg = PrepararFacturas(QStringLiteral("FacturacionAutomatica"));
        // An empty Msg is the sign of success from PrepararFacturas; with any text the real
        // invoice is not attempted.
        if (Msg.isEmpty()) {
            // Puts the cursor on the prepared invoice, whose provisional number goes into the
            // options of the check below.
            TMPFactura->First();
            if (!ValidacionAceptada(
                    Validacion(validaciones.Real, &TMDFacturacion::ValidacionPreviaFacturacionReal,
                               QStringLiteral("TablaTemporal=") + TMPFactura->TableName() + CRLF +
                                   QStringLiteral("TablaLTemporal=") + TMPLAlbaran->TableName() + CRLF +
                                   QStringLiteral("FacturasProvisionales=") +
                                   TMPFactura->FieldByName(QStringLiteral("NumeroFactura"))->AsString()),
                    QStringLiteral("Validación previa de Facturación Real"), Msg))
                return 0;
            Msg = ActualizarFacturas(QStringLiteral("Automatica"));
            // Positioned again because the update may have moved the cursor. NumeroFacturaReal is
            // the column that EstructuraTemporalDe adds to the copy of FACTURA, and it is read
            // once ActualizarFacturas has run.
            TMPFactura->First();
            numeroReal = TMPFactura->FieldByName(QStringLiteral("NumeroFacturaReal"))->AsInteger();
        }
    } catch (const std::exception &error) {
        // Also receives a failure to take the lock. The prefix matters, since the test further
        // down recognises errors by it.
        Msg = QStringLiteral("Error: ") + TextoExcepcion(error);
    }
    // The tax services receive what was written once the lock is released.
    if (HayEnviosPendientes()) {
        // The result travels through the member so that the sending can see and change it, and is
        // taken back into Msg afterwards.
        resultado_ = Msg;
        EnviarFacturasPendientes();
        Msg = resultado_;
    }
    // Only a text starting with "Error:" counts as failure; any other text is information and the
    // number is still returned. As this runs after the sending, an error from there gives 0 even
    // when numeroReal was already read.
    if (Msg.startsWith(QLatin1String("Error:"))) {
        MensajeAviso(QStringLiteral("Se han producido errores en el proceso. Motivo: ") + Msg);
        return 0;
    }
    // Reached only without an error, with whatever message the update or the sending left.
    if (regimenes.TieneSDH == u"SI")
        MostrarMsgEnviarSDH(Msg);
    return numeroReal;
}

} // namespace qvn
