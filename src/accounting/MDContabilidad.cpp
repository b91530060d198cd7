/*
 * Sets up the accounting module and supplies what its other operations lean on: parameter reading,
 * text and date checks, and default answers for the hooks. Construction publishes the instance,
 * registers the database objects and then keeps the fiscal start month and the destination code
 * types. Later parameter reads go through ParametroValor, which queries PARACONT again; Parametro
 * trims its result and ParametroEntero turns that into a number. The hooks let callers ask
 * accounting and bills questions without holding either module, and answer even when the bills
 * module does not exist.
 */
#include <accounting/MDContabilidad.h>

#include "MDEfectos.h"
#include "ObjetosBDContabilidad.h"

#include <genew/core/EstructuraTablas.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNTable.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Conversions.h>
#include <platform/sql/SqlEngine.h>

#include <QStringList>
#include <algorithm>

namespace qvn {

TMDContabilidad *MDContabilidad = nullptr;

int TextoAEntero(const QString &Texto)
{
    return StrToIntDef(Texto.trimmed(), 0);
}

QString LetrasDeTexto(const QString &Texto)
{
    // Accented letters and ñ fall outside both ranges and are dropped: "Año 1" gives "AO".
    QString letras;
    for (const QChar c : Texto)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z'))
            letras += c.toUpper();
    return letras;
}

QString LetrasYDigitosDeTexto(const QString &Texto)
{
    QString letras;
    for (const QChar c : Texto)
        if ((c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9'))
            letras += c.toUpper();
    return letras;
}

namespace {

bool SoloDigitos(const QString &Texto, int Longitud)
{
    // The explicit range admits ASCII digits only; QChar::isDigit would also take the digits of
    // other scripts.
    return Texto.size() == Longitud &&
           std::all_of(Texto.begin(), Texto.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

// The text is made only of what Filtro keeps; a refusal is warned when it has a name.
bool TextoDeCaracteres(const QString &Texto, const QString &Nombre, QString (*Filtro)(const QString &))
{
    // The filter drops what it does not accept, so the texts agree only when nothing was dropped:
    // for letters, "ab1" compares "AB1" with "AB" and is refused. An empty text passes.
    if (Texto.toUpper() == Filtro(Texto))
        return true;
    if (!Nombre.isEmpty())
        MensajeAviso(QStringLiteral("¡El valor de ") + Nombre + QStringLiteral(" es incorrecto! Repita por favor."));
    return false;
}

} // namespace

bool EsTextoPeriodoValido(const QString &Texto)
{
    if (!Texto.contains(u'/'))
        return false;
    const QString anio = Texto.section(u'/', 0, 0), mes = Texto.section(u'/', 1, 1);
    return SoloDigitos(anio, 4) && SoloDigitos(mes, 2) && mes.toInt() <= 12;
}

bool EsTextoSoloLetras(const QString &Texto, const QString &Nombre)
{
    return TextoDeCaracteres(Texto, Nombre, LetrasDeTexto);
}

bool EsTextoAlfanumerico(const QString &Texto, const QString &Nombre)
{
    return TextoDeCaracteres(Texto, Nombre, LetrasYDigitosDeTexto);
}

qint64 CerosFinalesANueves(qint64 Numero)
{
    QString texto = QString::number(Numero);
    // Stops at the first digit that is not zero, so 120300 gives 120399. Zero itself gives 9, and
    // a result beyond the qint64 range reads as 0.
    for (qsizetype i = texto.size() - 1; i >= 0 && texto[i] == u'0'; --i)
        texto[i] = u'9';
    return texto.toLongLong();
}

int TrimestreDeFecha(const QDate &Fecha)
{
    // Integer division groups the months by three: May gives 4 / 3 + 1 = 2.
    return (Fecha.month() - 1) / 3 + 1;
}

const TMetaClass &TMDContabilidad::StaticMetaClass()
{
    static const TMetaClass meta = TMetaClass(QStringLiteral("TMDContabilidad"), &TDataModule::StaticMetaClass());
    return meta;
}

TMDContabilidad::TMDContabilidad(TComponent *AOwner) : TDataModule(AOwner)
{
    SetName(QStringLiteral("MDContabilidad"));
    MDContabilidad = this;
    Parametros = new TQVNTable(this);
    Parametros->SetName(QStringLiteral("Parametros"));
    Parametros->SetTableName(QStringLiteral("PARACONT"));
    RegistrarObjetosBDContabilidad();
    LeerParametrosCreacion();
}

TMDContabilidad::~TMDContabilidad()
{
    // Cleared only while it still points here, so destroying an older instance does not unset a
    // newer one.
    if (MDContabilidad == this)
        MDContabilidad = nullptr;
}

QVariant TMDContabilidad::ParametroValor(const QString &Campo)
{
    // Read at each call: a parameter changed on another workstation counts at once.
    try {
        // With several rows, the one with the lowest IdRegistro counts. No row, or a field that is
        // not there, gives an invalid value, which Parametro reads as empty and ParametroEntero as
        // 0.
        return bd::Fila(QStringLiteral("SELECT TOP 1 * FROM PARACONT ORDER BY IdRegistro")).value(Campo);
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
        return {};
    }
}

QString TMDContabilidad::Parametro(const QString &Campo)
{
    return ParametroValor(Campo).toString().trimmed();
}

int TMDContabilidad::ParametroEntero(const QString &Campo)
{
    return TextoAEntero(Parametro(Campo));
}

namespace {

// The type of the first column of a table in the installation's structure
// file: the code of a destination table; "ftString" when it does not say.
QString TipoCodigoTabla(const QString &Tabla)
{
    if (Tabla.isEmpty())
        return QStringLiteral("ftString");
    const QString lineas = GetScriptCfgTabla(Tabla, GetArchivoCfgInstalacion().Texto, QStringLiteral(",Campos,"));
    // The type is the fifth part between slashes of the section's first line: "a/b/c/d/ftInteger"
    // gives "ftInteger".
    const QString tipo = lineas.section(u'\n', 0, 0).trimmed().section(u'/', 4, 4);
    return tipo.isEmpty() ? QStringLiteral("ftString") : tipo;
}

} // namespace

void TMDContabilidad::LeerParametrosCreacion()
{
    const int mes = ParametroValor(QStringLiteral("MesInicioEjercicio")).toInt();
    MesInicioEjercicio = mes >= 1 && mes <= 12 ? mes : 1;
    TipoCampoDestino = TipoCodigoTabla(Parametro(QStringLiteral("NombreTablaDestino")));
    TipoCampoDestino2 = TipoCodigoTabla(Parametro(QStringLiteral("NombreTablaDestino2")));
}

bool TMDContabilidad::EsGrupo(const QString &CodigoCuenta)
{
    // When DigitosCuentas is missing it reads as 0, and then no code is a group.
    return CodigoCuenta.size() < ParametroEntero(QStringLiteral("DigitosCuentas"));
}

void TMDContabilidad::AltaGruposPorDefecto(const QString &CodigoCuenta)
{
    if (CodigoCuenta.isEmpty())
        return;
    try {
        const QVariantMap cuenta =
            bd::Fila(QStringLiteral("SELECT Titulo, Tipo FROM CUENTA WHERE Codigo = ?"), {CodigoCuenta});
        if (cuenta.isEmpty())
            return;
        QString titulo = cuenta.value(QStringLiteral("Titulo")).toString();
        // The bound on the size keeps the account from being taken as its own group: "43000001"
        // tries "4", "43" and "430", but "43" only "4". titulo is not reset between groups, so
        // what one prompt leaves in it goes into the next.
        for (int n = 1; n <= 3 && n < CodigoCuenta.size(); ++n) {
            const QString grupo = CodigoCuenta.left(n);
            if (bd::Valor(QStringLiteral("SELECT Codigo FROM CUENTA WHERE Codigo = ?"), {grupo}).isValid())
                continue;
            MensajePedirTexto(QStringLiteral("Introduzca el Título del Grupo ") + grupo, titulo);
            if (titulo.isEmpty())
                continue;
            // Caught here so that one failed insert does not stop the longer groups; a failed read
            // goes to the outer catch and ends the loop.
            try {
                bd::Ejecutar(QStringLiteral("INSERT INTO CUENTA (Codigo, Titulo, Tipo) VALUES (?, ?, ?)"),
                             {grupo, titulo, cuenta.value(QStringLiteral("Tipo"))});
            } catch (const sql::SqlError &) {
                MensajeAviso(QStringLiteral("¡ El grupo de ") + QString::number(n) +
                             QStringLiteral(" dígitos no ha sido creado !"));
            }
        }
    } catch (const sql::SqlError &Error) {
        MensajeAviso(Error.text());
    }
}

QString TMDContabilidad::ParametrosRegimenIva()
{
    return Parametro(QStringLiteral("RegimenIva"));
}

QString TMDContabilidad::ParametrosCodigoCuentaHPAcreedIRPF()
{
    return Parametro(QStringLiteral("CodigoCuentaHPAcreedIRPF"));
}

QString TMDContabilidad::ParametrosCodigoCuentaHPDeudorIRPF()
{
    return Parametro(QStringLiteral("CodigoCuentaHPDeudorIRPF"));
}

QString TMDContabilidad::ParametrosGrupoPrestacionServicios()
{
    return Parametro(QStringLiteral("GrupoPrestacionServicios"));
}

TGanchosContabilidad &GanchosContabilidad()
{
    // One object for the whole program, returned by reference, so assigning a member replaces that
    // answer for every caller. The entries that use MDEfectos look at it on each call, so it may
    // be created or destroyed later.
    static TGanchosContabilidad ganchos{
        [](const QDate &Fecha) { return Fecha.year(); },
        [](const QString &, const QString &, int) { return true; },
        &TMDEfectos::EsEfectoCobroContabilizado,
        [] { return MDEfectos ? MDEfectos->Parametro(QStringLiteral("GestionEfectosNegativos")) : QString(); },
        [](const QString &Referencia, const QString &Tipo) {
            // The hook takes the reference first and the module the type first; both are texts, so
            // the compiler would not notice a swap.
            return MDEfectos && MDEfectos->EsEfectoAgrupacion(Tipo, Referencia);
        },
        [](int, int, const QDate &) {
            return QStringLiteral("Error: La contabilidad no está instalada; el contraasiento no se ha realizado.");
        },
    };
    return ganchos;
}

} // namespace qvn
