/*
 * Holds the quotation operations that need no window of their own: totals, states, visit dates,
 * numbering, sending by e-mail and the revision history. The current module is reached through
 * MDOfertas and keeps the PARAOCLI table for Parametro. A line's state and the quotation's overall
 * state are set by separate calls, so AsignaEstadoOferta has to run after the lines have changed.
 * Sending and history hand over to forms: the first through the listing's shared range variables
 * and a form named by text, the second through a hook in Ganchos().
 */
#include "Oclimodu.h"

#include "DocumentoOferta.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/Semanas.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <genew/forms/Lanzador.h>
#include <genew/listados/ParametrosListado.h>
#include <genew/modulo/ModuloDatos.h>
#include <genew/modulo/NumeracionSeries.h>
#include <genew/modulo/SesionAplicacion.h>
#include <orders/AccesoEmpresa.h>
#include <orders/EnvioDocumentos.h>
#include <orders/ParametrosConfirmacion.h>
#include <platform/base/MetaClass.h>
#include <platform/data/Field.h>
#include <platform/os/Clock.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/sql/SqlEngine.h>

#include <cmath>
#include <optional>
#include <stdexcept>

namespace qvn {

// Set by the constructor and cleared by the destructor, so it is null until a module exists. A
// newer module takes it over, and the older one then leaves it alone when destroyed.
TMDOfertas *MDOfertas = nullptr;

namespace {

// The highest number a MAX() answers; nullopt when there was none.
std::optional<qint64> NumeroMaximo(const QVariant &Valor)
{
    // MAX() over no rows answers NULL, which is kept apart from a highest number of 0.
    if (!Valor.isValid() || Valor.isNull())
        return std::nullopt;
    return Valor.toLongLong();
}

// NULL and missing values become an empty date, which callers test with IsEmpty().
TDateTime Fecha(const QVariant &Valor)
{
    // The engine answers dates as ISO text, which the variant reads.
    return Valor.isValid() && !Valor.isNull() ? TDateTime::FromQDateTime(Valor.toDateTime()) : TDateTime();
}

} // namespace

// Shared by all instances and filled from outside, which spares this module a link to the forms it
// opens. A hook may be unset, so it is tested before the call.
TMDOfertas::TGanchos &TMDOfertas::Ganchos()
{
    static TGanchos Ganchos;
    return Ganchos;
}

const TMetaClass &TMDOfertas::StaticMetaClass()
{
    static const TMetaClass meta(QStringLiteral("TMDOfertas"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDOfertas::TMDOfertas(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDOfertas"));
    Parametros = new TQVNTable(this);
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetDatabaseName(AliasDatabase);
    Parametros->SetTableName(QStringLiteral("PARAOCLI"));
    RegistrarFuncionTotalesOferta();
    MDOfertas = this;
    ModuloDatosCreate(AOwner);
}

TMDOfertas::~TMDOfertas()
{
    if (MDOfertas == this)
        MDOfertas = nullptr;
}

// The constructor passes its owner as Sender, so the tag is 0 for an owned module and 1 for one
// without an owner. Without ModuloDatos the parameters table is not opened here, and Parametro
// answers empty texts while it is closed.
void TMDOfertas::ModuloDatosCreate(TComponent *Sender)
{
    SetTag(Sender ? 0 : 1);
    if (ModuloDatos)
        ModuloDatos->AbrirEIniciarTablaOK(Parametros);
}

// A closed or empty table, an unknown field and a blank value all give an empty text, so a caller
// cannot tell them apart.
QString TMDOfertas::Parametro(const QString &Campo)
{
    if (!Parametros->Active() || Parametros->IsEmpty())
        return {};
    const TField *F = Parametros->FindField(Campo);
    return F ? F->AsString().trimmed() : QString();
}

void TMDOfertas::CalculaTotalesOferta(int NumeroOferta, TTotalesOferta &TotalesOferta)
{
    // Number 0 leaves the caller's totals as they were; they are not reset.
    if (NumeroOferta == 0)
        return;
    TotalesOferta = LeerTotalesOferta(bd::Valor(QStringLiteral("SELECT dbo.fnZembro_CalculaTotalesOferta(?, ?)"),
                                                {QString::number(NumeroOferta), QString()})
                                          .toString());
}

// The first state found in the order Solicitada, Ofertada, Sustituida wins, and Resuelta is what
// remains. One line Ofertada and two Sustituida make the quotation Ofertada; no lines at all make
// it Resuelta. Number 0 counts as success with nothing to do, while a quotation that does not
// exist answers false without a message.
bool TMDOfertas::AsignaEstadoOferta(int NumeroOferta)
{
    if (NumeroOferta == 0)
        return true;
    if (!ModuloDatos || !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("OFERTA"), QString::number(NumeroOferta)))
        return false;
    // The lines counted by state in one statement; a count that cannot be
    // read decides nothing (it would read as lines in every state).
    bool Solicitada = false, Ofertada = false, Sustituida = false;
    try {
        const auto Conexion = ConexionEmpresa();
        if (!Conexion)
            throw std::runtime_error("sin conexión");
        auto Consulta = Conexion->Prepare(
            QStringLiteral("SELECT Estado, COUNT(*) FROM LOFERTA WHERE NumeroOferta = ? GROUP BY Estado"));
        Consulta->Bind(0, NumeroOferta);
        Consulta->Execute();
        while (Consulta->Next()) {
            const QString Estado = Consulta->Value(0).toString().trimmed();
            if (Consulta->Value(1).toLongLong() == 0)
                continue;
            Solicitada |= Estado == EstadoOferta::Solicitada;
            Ofertada |= Estado == EstadoOferta::Ofertada;
            Sustituida |= Estado == EstadoOferta::Sustituida;
        }
    } catch (const std::exception &) {
        // A failed read is marked on the transaction as well as reported, and the stored state is
        // left as it was.
        MarcarErrorTransaccion();
        MensajeAviso(QStringLiteral("¡ El estado de la Oferta no ha sido asignado !"));
        return false;
    }
    const QString &Estado = Solicitada   ? EstadoOferta::Solicitada
                            : Ofertada   ? EstadoOferta::Ofertada
                            : Sustituida ? EstadoOferta::Sustituida
                                         : EstadoOferta::Resuelta;
    const QString Respuesta =
        EjecutarSentenciaSQL(QStringLiteral("UPDATE OFERTA SET EstadoGlobal = ") + Entrecomillar(Estado) +
                                 QStringLiteral(" WHERE NumeroOferta = ") + QString::number(NumeroOferta),
                             ConexionDatabase, QStringLiteral("Silenciosa"));
    // The statement answers with a text, and a failure is recognised by the word Error in it; the
    // message to the user is given here.
    if (Respuesta.contains(QLatin1String("Error"))) {
        MensajeAviso(QStringLiteral("¡ El estado de la Oferta no ha sido asignado !"));
        return false;
    }
    return true;
}

// Only the line changes: EstadoGlobal of the quotation stays as it is until AsignaEstadoOferta is
// called.
bool TMDOfertas::AsignaEstadoOfertadaLOferta(int NumeroOferta, int Linea)
{
    if (NumeroOferta == 0)
        return true;
    const QString Respuesta =
        EjecutarSentenciaSQL(QStringLiteral("UPDATE LOFERTA SET Estado = ") + Entrecomillar(EstadoOferta::Ofertada) +
                                 QStringLiteral(" WHERE NumeroOferta = ") + QString::number(NumeroOferta) +
                                 QStringLiteral(" AND Linea = ") + QString::number(Linea),
                             ConexionDatabase, QStringLiteral("Silenciosa"));
    if (Respuesta.contains(QLatin1String("Error"))) {
        MensajeAviso(QStringLiteral("¡ El estado de la linea de oferta no ha sido asignado !"));
        return false;
    }
    return true;
}

TDateTime TMDOfertas::FechaUltimaVisita(int CodigoCliente)
{
    if (CodigoCliente == 0)
        return {};
    return Fecha(bd::Valor(QStringLiteral("SELECT MAX(Fecha) FROM VISITA WHERE CodigoCliente = ?"), {CodigoCliente}));
}

// A stored date from today on is returned as it is. Otherwise the visit interval in days is added
// to the last visit, or to today if there was none, and the result moves forward to a listed
// weekday. Number 0 or an unknown customer gives an empty date.
TDateTime TMDOfertas::FechaProximaVisita(int CodigoCliente)
{
    if (CodigoCliente == 0 || !ModuloDatos ||
        !ModuloDatos->ExisteRegistroSinTabla(QStringLiteral("CLIENTE"), QString::number(CodigoCliente)))
        return {};
    const TDateTime Hoy = TDateTime::FromQDate(Clock::Today());
    TDateTime Base = FechaUltimaVisita(CodigoCliente);
    if (Base.IsEmpty())
        Base = Hoy;
    // A column name cannot be bound as a parameter, so it is joined into the statement; only the
    // fixed names below are passed.
    const auto Cliente = [&](const char *Campo) {
        return bd::Valor(QStringLiteral("SELECT ") + QString::fromLatin1(Campo) +
                             QStringLiteral(" FROM CLIENTE WHERE Codigo = ?"),
                         {CodigoCliente});
    };
    const TDateTime Guardada = Fecha(Cliente("FechaProximaVisita"));
    if (!Guardada.IsEmpty() && std::floor(Guardada.Value()) >= Hoy.Value())
        return Guardada;
    const int Frecuencia = Cliente("FrecuenciaVisita").toString().trimmed().toInt();
    QString Dias = Cliente("DiasVisita").toString();
    const TDateTime Candidata = Base + Frecuencia;
    const int W = DiaSemana(Candidata);
    // Turns "L,X" into "1,3"; a list already written in digits passes unchanged. The numbers have
    // to agree with DiaSemana, Monday being 1, for the comparison below to hold.
    for (const auto &[Letra, Numero] :
         {std::pair{"L", "1"}, {"M", "2"}, {"X", "3"}, {"J", "4"}, {"V", "5"}, {"S", "6"}, {"D", "7"}}) {
        const QString Reemplazo = QString::fromLatin1(Numero);
        ReemplazarTodo(QString::fromLatin1(Letra), Reemplazo, Dias);
    }
    const QStringList Partes = Dias.split(QLatin1Char(','));
    for (const QString &Parte : Partes) {
        bool Ok = false;
        const int D = Parte.trimmed().toInt(&Ok);
        if (!Ok || D == 0)
            break;
        // The list is walked in its stored order, so it has to be ascending for the nearest day to
        // be found. With a candidate on Thursday (4), "1,5" skips 1 and takes 5, one day later.
        if (D >= W)
            return Candidata + (D - W);
    }
    // Every listed day is earlier in the week: the first one of the next week.
    const int F = Partes.value(0).trimmed().toInt();
    // For a candidate on Thursday (4) and the list "1,3", 1 - 4 + 7 moves it 4 days on, to the
    // next Monday.
    return Candidata + (F - W + 7);
}

int TMDOfertas::NuevoNumeroOferta(int CodigoSerie)
{
    // Read again first, so that a change in the numbering parameters counts for this number.
    TModuloDatos::RefrescarTabla(Parametros);
    if (Parametro(QStringLiteral("Series")) != u"SI") {
        const qint64 Desde =
            ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("RangoOfertasWebDesde")).toLongLong() : 0;
        const qint64 Hasta =
            ModuloDatos ? ModuloDatos->CampoParamGenerales(QStringLiteral("RangoOfertasWebHasta")).toLongLong() : 0;
        if (Desde == 0 && Hasta == 0)
            return int(NumeroMaximo(bd::Valor(QStringLiteral("SELECT MAX(NumeroOferta) FROM OFERTA"), {})).value_or(0) +
                       1);
        // Numbers inside the web range are left out of the search for the highest. With a range of
        // 5000 to 5999 and 4999 as the highest outside it, N is 5000, which falls inside, so the
        // answer jumps to 6000; the next one is 6001.
        const qint64 N =
            NumeroMaximo(
                bd::Valor(
                    QStringLiteral("SELECT MAX(NumeroOferta) FROM OFERTA WHERE NumeroOferta < ? OR NumeroOferta > ?"),
                    {Desde, Hasta}))
                .value_or(0) +
            1;
        return int(N < Desde || N > Hasta ? N : Hasta + 1);
    }
    const QVariant Digitos =
        bd::Valor(QStringLiteral("SELECT NumeroDigitos FROM SERIE WHERE Codigo = ?"), {CodigoSerie});
    // A result of -1 tells the caller that no number could be made: here the series gave no digit
    // count, below there is no connection.
    if (!Digitos.isValid())
        return -1;
    const auto Conexion = ConexionEmpresa();
    if (!Conexion)
        return -1;
    return int(SiguienteNumeroSerie(*Conexion, QStringLiteral("OFERTA"), QStringLiteral("NumeroOferta"),
                                    RangoSerieCodigoCortado(CodigoSerie, Digitos.toInt())));
}

bool TMDOfertas::EnviarOfertaPorEMail(int NumeroOferta, const QString &Opciones)
{
    if (!ModuloDatos)
        return false;
    // Customer, agent, date and account manager.
    QVariantList oferta;
    try {
        const auto Conexion = ConexionEmpresa();
        if (!Conexion)
            return false;
        auto Consulta = Conexion->Prepare(QStringLiteral("SELECT CodigoCliente, CodigoAgente, FechaOferta, "
                                                         "CodigoResponsableCuenta FROM OFERTA WHERE NumeroOferta = ?"));
        Consulta->Bind(0, NumeroOferta);
        Consulta->Execute();
        if (!Consulta->Next())
            return false;
        for (int i = 0; i < 4; ++i)
            oferta << Consulta->Value(i);
    } catch (const std::exception &) {
        return false;
    }
    const qint64 cliente = oferta[0].toLongLong();
    const TOpcionesEnvioPedido opciones = LeerOpcionesEnvioPedido(Opciones);
    const QString titulo = QStringLiteral("Listado de Ofertas");
    ModuloDatos->MensajeProgreso(QStringLiteral("ON"), titulo, QStringLiteral("Listando..."));
    // Scope guards run in reverse order on each later exit: the presets are reset first, then the
    // progress message is switched off.
    const auto progreso = OnScopeExit([] { ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {}); });
    ModuloDatos->MensajeProgreso({}, titulo, QStringLiteral("Imprimiendo Oferta en formato PDF..."));
    // A listing that never opens must not find the quotation preset later.
    const auto parametros = OnScopeExit([] { InicializaParametrosListadoOfertas(); });
    // The ranges close on this quotation with its own customer, agent and account manager; the
    // dates are opened wide because the number already picks it.
    NumeroOfertaDesde = NumeroOfertaHasta = NumeroOferta;
    ClienteOfertaDesde = ClienteOfertaHasta = cliente;
    AgenteOfertaDesde = AgenteOfertaHasta = oferta[1].toLongLong();
    ResponsableOfertaDesde = ResponsableOfertaHasta = oferta[3].toLongLong();
    FechaOfertaDesde = QDate(1980, 1, 1);
    FechaOfertaHasta = QDate(3000, 1, 1);
    // Has to be false: with direct printing on, TfOCLILDOF::FormCreate would list and close before
    // the PDF destination is set.
    ImpresionDirectaListado = false;
    CodigoImpresoListadoOferta = opciones.CodigoImpreso;
    TipoDocumentoListadoOferta = opciones.TipoDocumento;
    const QString programa = QStringLiteral("Listado de Documento de Oferta");
    if (!ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario, programa))
        return false;
    if (!ClaseFormRegistrada(QStringLiteral("fOCLILDOF"))) {
        MensajeInformacion(QStringLiteral("¡El programa ") + programa +
                           QStringLiteral(" no está disponible en esta versión!"));
        return false;
    }
    const QDateTime fecha = oferta[2].toDateTime();
    return EnviarDocumentoPorEMail(
        {.NombreForm = QStringLiteral("fOCLILDOF"),
         .TituloProgreso = titulo,
         .TipoDocumento = QStringLiteral("Oferta"),
         .NumeroDocumento = NumeroOferta,
         .CodigoCliente = int(cliente),
         .FechaDocumento = fecha.isValid() ? DateToStr(TDateTime::FromQDateTime(fecha)) : QString(),
         .Masivo = opciones.Masivo,
         .Salida = [](TForm *Listado, const QString &Archivo) {
             // Written by name, so the listing's header is not needed here. The "PDF" prefix is
             // what TfOCLILDOF::OpcionesDocumento tests to set SalidaPDF.
             Listado->WriteProperty(QStringLiteral("ImpresoraIncondicional"), QStringLiteral("PDF:") + Archivo);
         }});
}

// The history is shown from the original quotation: asked for 1300 with origin 1250, it opens on
// 1250 and its dates. An original is shown only if some quotation names it as origin. Only one
// step up is taken, so each revision has to point straight to its original.
void TMDOfertas::VerHistorialRevisionesOferta(int NumeroOferta, const QString &Opciones)
{
    const auto Conexion = ConexionEmpresa();
    if (!Conexion)
        return;
    struct TCabecera
    {
        int Origen = 0;
        TDateTime FechaOferta, FechaSolicitud;
    };
    // A number that is not found keeps origin 0 and empty dates, so it is then handled like an
    // original and normally ends in the "no tiene revisiones" message.
    const auto Leer = [&](int Numero) {
        TCabecera C;
        auto Consulta = Conexion->Prepare(QStringLiteral(
            "SELECT NumeroOfertaOrigen, FechaOferta, FechaSolicitud FROM OFERTA WHERE NumeroOferta = ?"));
        Consulta->Bind(0, Numero);
        Consulta->Execute();
        if (Consulta->Next())
            C = {Consulta->Value(0).toInt(), Fecha(Consulta->Value(1)), Fecha(Consulta->Value(2))};
        return C;
    };
    THistorialRevisiones Historial;
    try {
        const TCabecera Oferta = Leer(NumeroOferta);
        if (Oferta.Origen == 0) {
            if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM OFERTA WHERE NumeroOfertaOrigen = ?"), {NumeroOferta})
                    .toLongLong() == 0) {
                MensajeInformacion(QStringLiteral("La oferta N.") + QString::number(NumeroOferta) +
                                   QStringLiteral(" no tiene revisiones"));
                return;
            }
            Historial = {NumeroOferta, Oferta.FechaOferta, Oferta.FechaSolicitud, {}};
        } else {
            const TCabecera Origen = Leer(Oferta.Origen);
            Historial = {Oferta.Origen, Origen.FechaOferta, Origen.FechaSolicitud, {}};
        }
    } catch (const std::exception &) {
        return;
    }
    if (!ModuloDatos || !ModuloDatos->AccesoProgramaAutorizado(SesionAplicacion.CodigoUsuario,
                                                               QStringLiteral("Consulta de Ofertas a Cliente")))
        return;
    // Reduces the caller's options to one choice for the hook: Tag1 wins if both appear, and
    // neither gives an empty text.
    Historial.Opciones = Opciones.contains(QLatin1String("Tag1"))   ? QStringLiteral("Show,Tag1")
                         : Opciones.contains(QLatin1String("Tag2")) ? QStringLiteral("Show,Tag2")
                                                                    : QString();
    if (Ganchos().AbrirHistorialRevisiones)
        Ganchos().AbrirHistorialRevisiones(Historial);
}

} // namespace qvn
