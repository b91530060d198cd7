// Login, access rights and per-user settings of the main data module.
#include "ClavesAcceso.h"
#include "ModuloDatos.h"

#include <genew/core/InstalacionInicial.h>
#include <genew/core/SentenciasBD.h>
#include <genew/data/ArchivosINI.h>
#include <genew/data/Encriptacion.h>

#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <platform/os/Identity.h>
#include <platform/sql/SqlEngine.h>

#include <QSet>
#include <genew/db/QVNConexiones.h>

namespace qvn {

namespace {

// The settings that are columns of USUARIO, and those kept on the user's own row.
const QStringList kColumnasConfiguracion{QStringLiteral("ProgramasNoAccesibles"),
                                         QStringLiteral("ProgramasSoloLectura"), QStringLiteral("ProgramasActivos"),
                                         QStringLiteral("Favoritos"), QStringLiteral("Empresas")};
// These names stay on the row of the user asked for, even when that user has a profile. Kept on
// the profile's row, the wrong keys counted in ContadorAccesos for one user would block the others
// sharing that profile.
const QStringList kConfiguracionPropia{QStringLiteral("IndicesBusqueda"), QStringLiteral("ContadorAccesos"),
                                       QStringLiteral("DatosBusqueda"), QStringLiteral("DatosBusquedaG")};

// Gives back the list's own spelling and not the caller's text, since the result is joined into
// SQL where a column name cannot be a bound parameter. An empty result means the setting lives
// inside the Configuracion memo.
QString ColumnaConfiguracion(const QString &Nombre)
{
    for (const QString &columna : kColumnasConfiguracion)
        if (columna.compare(Nombre, Qt::CaseInsensitive) == 0)
            return columna;
    return {};
}

bool EsConfiguracionPropia(const QString &Nombre)
{
    return kConfiguracionPropia.contains(Nombre, Qt::CaseInsensitive);
}

// A memo as lines: a leading "(Memo)" is dropped and a line "finmemo" ends it.
QStringList LineasMemo(const QString &Memo)
{
    // The middle dot and CRLF are both brought down to LF before the split, so memos stored with
    // either separator give the same lines. For example "(Memo)·1·3·finmemo" gives the two lines
    // "1" and "3".
    QStringList lineas;
    const QStringList todas = QString(Memo)
                                  .replace(QStringLiteral("·"), QStringLiteral("\r\n"))
                                  .replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .split(QLatin1Char('\n'));
    for (int i = 0; i < todas.size(); ++i) {
        // Only the first line can be the marker; the same text further down is kept as content.
        if (i == 0 && todas[i] == u"(Memo)")
            continue;
        if (todas[i] == u"finmemo")
            break;
        lineas.append(todas[i]);
    }
    // A memo that ends in line breaks would otherwise yield empty entries at the end. Empty lines
    // between two filled ones are kept.
    while (!lineas.isEmpty() && lineas.last().isEmpty())
        lineas.removeLast();
    return lineas;
}

// Compares whole lines without regard to case, so a line "Ventas" matches the title "VENTAS" but
// not "Ventas 2".
bool ContieneLinea(const QStringList &Lineas, const QString &Titulo)
{
    for (const QString &linea : Lineas)
        if (linea.compare(Titulo, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

// Menu titles carry '&' before their shortcut letter while the stored lists are compared without
// it: "&Facturas" is looked up as "Facturas".
QString SinAceleradores(const QString &Titulo)
{
    return QString(Titulo).remove(QLatin1Char('&'));
}

// The last code that logged in from this system account is proposed at the next login: the
// account's own name is rarely a user code of the program.
const QString ClaveUltimoUsuario = QStringLiteral("UltimoUsuario");

// Each system account has its own section, named after SeccionConfiguracion and the account. A
// failed read counts as no remembered user, so the login goes on to its next proposal.
QString UltimoUsuario(const QString &UsuarioWindows)
{
    try {
        return LeerValorArchivoINI(QString(), SeccionConfiguracion + u' ' + UsuarioWindows, ClaveUltimoUsuario,
                                   QString());
    } catch (const Exception &) {
        return {};
    }
}

void RecordarUltimoUsuario(const QString &UsuarioWindows, const QString &Codigo)
{
    // Spares a write when the same user logs in again. After a failed read the comparison is with
    // an empty text, so the write is still tried.
    if (UltimoUsuario(UsuarioWindows) == Codigo)
        return;
    try {
        GrabarValorArchivoINI(QString(), SeccionConfiguracion + u' ' + UsuarioWindows, ClaveUltimoUsuario, Codigo);
    } catch (const Exception &) {
        // Only the next proposal is lost: the login itself stands.
    }
}

} // namespace

// Dots become CRLF before the value is assigned, so the assignment works on a memo with one kind
// of separator. The doubled line breaks are reduced last, to clear blank lines that were stored or
// left behind by the assignment.
QString ConfiguracionConValor(const QString &Configuracion, const QString &Nombre, const QString &Valor)
{
    QString texto = QString(Configuracion).replace(QStringLiteral("·"), QStringLiteral("\r\n"));
    AsignarValorParametro(Nombre, Valor, texto);
    return ReemplazarRepetido(QStringLiteral("\r\n\r\n"), QStringLiteral("\r\n"), texto);
}

// ClaveAcceso is the text as stored, which VerificarClaveAcceso checks against the typed key. When
// it is empty the user has no key and the login asks for none.
struct TModuloDatos::TFilaUsuario
{
    QString Codigo;
    QString Categoria;
    QString ClaveAcceso;
};

// Returns false with Fila untouched when no row has this code. A database error is not caught here
// but passes to the caller, which must handle it.
bool TModuloDatos::LeerUsuario(const QString &Codigo, TFilaUsuario &Fila)
{
    const QVariantMap fila =
        bd::Fila(QStringLiteral("SELECT Codigo, Categoria, ClaveAcceso FROM USUARIO WHERE Codigo = ?"), {Codigo},
                 *Enlace(ConexionDatabaseGeneral));
    if (fila.isEmpty())
        return false;
    Fila.Codigo = fila.value(QStringLiteral("Codigo")).toString();
    Fila.Categoria = fila.value(QStringLiteral("Categoria")).toString();
    Fila.ClaveAcceso = fila.value(QStringLiteral("ClaveAcceso")).toString();
    return true;
}

// Settles the code first, then reads the row, the hidden fields and the failure counter, and
// checks the key last. CodUsuario and the session's user code are set only once all of this has
// passed, so a refused login leaves the caller's variable as it was.
bool TModuloDatos::AccesoAutorizado(QString &CodUsuario)
{
    const TParametrosAplicacion &P = ParametrosAplicacion;
    // Both parameters are needed to log in without dialogs. With the user alone, that code is
    // merely proposed in the first dialog and the key is still asked for.
    const bool lineaComandos = !P.ParametroUsuario.isEmpty() && !P.ParametroClaveAcceso.isEmpty();
    const QString usuarioWindows = LoginUserName().isEmpty() ? QStringLiteral("Unknown") : LoginUserName();
    // The last user who logged in is proposed; on a first run, the administrator it has just created.
    const QString ultimo = UltimoUsuario(usuarioWindows);
    // The first source that applies wins: the Windows account under Windows authentication, then
    // the command line, the last user, the administrator just created and finally the account
    // name.
    QString codigo = P.AutenticacionWindows            ? usuarioWindows
                     : !P.ParametroUsuario.isEmpty()   ? P.ParametroUsuario
                     : !ultimo.isEmpty()               ? ultimo
                     : !administradorCreado_.isEmpty() ? administradorCreado_
                                                       : usuarioWindows;
    try {
        if (!P.AutenticacionWindows) {
            if (!lineaComandos) {
                MensajePedirTexto(QStringLiteral("Introduzca el Código de Usuario:"), codigo);
                if (codigo.isEmpty())
                    return false;
            }
        } else if (bd::Fila(QStringLiteral("SELECT Codigo FROM USUARIO WHERE Codigo = ?"), {codigo},
                            *Enlace(ConexionDatabaseGeneral))
                       .isEmpty()) {
            // A Windows account seen for the first time gets a row of its own with category
            // Normal. If the insert fails the user is only warned, because LeerUsuario below then
            // finds no row and refuses the login.
            try {
                bd::Ejecutar(QStringLiteral("INSERT INTO USUARIO (Codigo, Nombre, Categoria) VALUES (?, ?, ?)"),
                             {codigo, codigo, QStringLiteral("Normal")}, *Enlace(ConexionDatabaseGeneral));
            } catch (const sql::SqlError &) {
                MensajeAviso(QStringLiteral("¡Imposible dar de alta el usuario!"));
            }
        }
        TFilaUsuario fila;
        if (!LeerUsuario(codigo, fila)) {
            MensajeAviso(QStringLiteral("¡El usuario no está definido!"));
            return false;
        }
        // From here on the row's own spelling is used, which can differ from the typed one where
        // the database compares without regard to case.
        codigo = fila.Codigo;

        // ClaveAcceso heads the list whatever the user's setting says. A setting ",Precio" gives
        // "ClaveAcceso,,Precio", and the doubled comma must go because EsCampoNoVisible stops at
        // the first empty entry and would miss Precio.
        QString ocultos = QStringLiteral("ClaveAcceso,") +
                          LeerConfiguracionUsuario(codigo, QStringLiteral("CamposNoVisibles"), QString());
        SesionAplicacion.CamposNoVisiblesUsuario =
            ReemplazarRepetido(QStringLiteral(",,"), QStringLiteral(","), ocultos);

        bool ok = false;
        int contador =
            LeerConfiguracionUsuario(codigo, QStringLiteral("ContadorAccesos"), QStringLiteral("0")).toInt(&ok);
        if (!ok)
            contador = 0;
        // Wrong keys store 1, 2 and 3, so the fourth attempt is refused before a key is asked for.
        // The right key no longer helps then, as the counter is reset only further down, after a
        // correct key.
        if (contador >= 3) {
            MensajeAviso(
                QStringLiteral("¡Su derecho de acceso ha sido revocado!. Contacte con el administrador del sistema."));
            return false;
        }

        // Cleared before the branch so that a user without a key does not keep one left in the
        // session by an earlier login.
        SesionAplicacion.ClaveAccesoUsuario.clear();
        if (!fila.ClaveAcceso.isEmpty()) {
            if (P.AutenticacionWindows) {
                // The typed key is never known here; the stored hash is not a key.
                SesionAplicacion.ClaveAccesoUsuario.clear();
            } else {
                QString clave = P.ParametroClaveAcceso;
                if (!lineaComandos) {
                    clave = QStringLiteral("Password");
                    MensajePedirTexto(QStringLiteral("Introduzca la Clave de Acceso:"), clave);
                }
                SesionAplicacion.ClaveAccesoUsuario = clave;
                if (!VerificarClaveAcceso(clave, fila.ClaveAcceso)) {
                    // Counted before the warning shows: a run ended at the
                    // warning must not leave the guess uncounted.
                    GrabarConfiguracionUsuario(codigo, QStringLiteral("ContadorAccesos"),
                                               QString::number(contador + 1));
                    // The session took the typed key before the check, so a refused login has to
                    // take it out again.
                    SesionAplicacion.ClaveAccesoUsuario.clear();
                    MensajeAviso(QStringLiteral("¡La Clave de Acceso es incorrecta!"));
                    return false;
                }
                // Done only after the check, the one moment when the clear key is at hand and
                // known to be right. The result is not looked at: if saving fails,
                // GrabarClaveAcceso warns and the login continues.
                if (ClaveAccesoARecifrar(fila.ClaveAcceso))
                    GrabarClaveAcceso(codigo, clave);
                // A correct key wipes earlier failures, so two mistakes today do not add to one
                // tomorrow. With the counter already at zero the update is spared.
                if (contador != 0)
                    GrabarConfiguracionUsuario(codigo, QStringLiteral("ContadorAccesos"), QStringLiteral("0"));
            }
        }
        SesionAplicacion.CodigoUsuario = codigo;
        CodUsuario = codigo;
        // Under Windows authentication the code comes from the account itself and the remembered
        // user is not consulted, so there is nothing to store.
        if (!P.AutenticacionWindows)
            RecordarUltimoUsuario(usuarioWindows, codigo);
        return true;
    } catch (const sql::SqlError &error) {
        MensajeAviso(QStringLiteral("¡El usuario no está definido!. Motivo: ") + error.text());
        return false;
    }
}

// An empty Clave is stored as an empty value rather than encrypted, because the login takes an
// empty ClaveAcceso to mean that no key is needed. True means that exactly one row was updated; an
// unknown user gives false without a message.
bool TModuloDatos::GrabarClaveAcceso(const QString &CodUsuario, const QString &Clave)
{
    try {
        return EjecutarConNombres(ConexionDatabaseGeneral,
                                  QStringLiteral("UPDATE USUARIO SET ClaveAcceso = :Clave WHERE Codigo = :Codigo"),
                                  {{QStringLiteral("Clave"), Clave.isEmpty() ? QString() : CifrarClaveAcceso(Clave)},
                                   {QStringLiteral("Codigo"), CodUsuario}}) == 1;
    } catch (const sql::SqlError &error) {
        MensajeAviso(QStringLiteral("¡Imposible grabar la configuración del usuario!. Motivo: ") + error.text());
        return false;
    }
}

// The company number must fill a whole line of the profile's Empresas memo: with the lines "12"
// and "3", company 1 is refused and 12 is accepted. An empty memo, an unknown user or a database
// error all refuse access.
bool TModuloDatos::AccesoEmpresaAutorizado(const QString &CodUsuario, int CodigoEmpresa)
{
    try {
        const QVariantMap fila = bd::Fila(QStringLiteral("SELECT Empresas FROM USUARIO WHERE Codigo = ?"),
                                          {GetCodigoUsuarioPerfil(CodUsuario)}, *Enlace(ConexionDatabaseGeneral));
        if (fila.isEmpty())
            return false;
        return LineasMemo(fila.value(QStringLiteral("Empresas")).toString()).contains(QString::number(CodigoEmpresa));
    } catch (const sql::SqlError &) {
        return false;
    }
}

// Columna is joined into the SQL text, so it must be a fixed column name and not user input.
// Errors pass to the callers, since each of them has its own answer for a failed read.
QStringList TModuloDatos::LineasProgramas(const QString &CodUsuario, const QString &Columna)
{
    const QVariantMap fila =
        bd::Fila(QStringLiteral("SELECT ") + Columna + QStringLiteral(" FROM USUARIO WHERE Codigo = ?"),
                 {GetCodigoUsuarioPerfil(CodUsuario)}, *Enlace(ConexionDatabaseGeneral));
    return fila.isEmpty() ? QStringList() : LineasMemo(fila.first().toString());
}

// Both lists come from the user's profile. If they cannot be read the answer is no access, given
// without a message whatever Opciones says.
QString TModuloDatos::TipoAccesoPrograma(const QString &CodUsuario, const QString &TituloPrograma,
                                         const QString &Opciones)
{
    const QString titulo = SinAceleradores(TituloPrograma);
    QStringList noAccesibles, soloLectura;
    try {
        noAccesibles = LineasProgramas(CodUsuario, QStringLiteral("ProgramasNoAccesibles"));
        soloLectura = LineasProgramas(CodUsuario, QStringLiteral("ProgramasSoloLectura"));
    } catch (const sql::SqlError &) {
        return AccesoNinguno;
    }
    auto negar = [&] {
        if (!Opciones.contains(QLatin1String("Silenciosa")))
            MensajeInformacion(QStringLiteral("Vd. no tiene acceso al programa ") + titulo);
        return AccesoNinguno;
    };
    const QString grupo = ValorLista(titulo, SesionAplicacion.MapaZembroERP);
    // A title mapped to several names stands for a group, which is denied only when each member is
    // listed. With "A,B" and only A denied, B still opens the group. Members are compared as
    // written, so a space after the comma would be part of the name.
    if (grupo.contains(QLatin1Char(','))) {
        for (const QString &miembro : grupo.split(QLatin1Char(',')))
            if (!ContieneLinea(noAccesibles, miembro))
                return AccesoTotal;
        return negar();
    }
    // Checked before the read-only list, so a title found in both is denied.
    if (ContieneLinea(noAccesibles, titulo))
        return negar();
    return ContieneLinea(soloLectura, titulo) ? AccesoSoloLectura : AccesoTotal;
}

// Read-only access counts as authorized here; a caller that needs the difference must ask
// TipoAccesoPrograma. The denial message comes from there too, unless Opciones silences it.
bool TModuloDatos::AccesoProgramaAutorizado(const QString &CodUsuario, const QString &TituloPrograma,
                                            const QString &Opciones)
{
    return TipoAccesoPrograma(CodUsuario, TituloPrograma, Opciones) != AccesoNinguno;
}

bool TModuloDatos::EsProgramaDeActivacionInicial(const QString &CodUsuario, const QString &TituloPrograma)
{
    try {
        return ContieneLinea(LineasProgramas(CodUsuario, QStringLiteral("ProgramasActivos")),
                             SinAceleradores(TituloPrograma));
    } catch (const sql::SqlError &) {
        return false;
    }
}

// The category is that of the profile's row, not the user's own: a Normal user whose profile is an
// Administrador counts as one. The comparison is case-sensitive, and an error counts as not having
// the category.
bool TModuloDatos::TieneCategoria(const QString &CodUsuario, const QString &Categoria)
{
    try {
        TFilaUsuario fila;
        return LeerUsuario(GetCodigoUsuarioPerfil(CodUsuario), fila) && fila.Categoria == Categoria;
    } catch (const sql::SqlError &) {
        return false;
    }
}

bool TModuloDatos::EsUsuarioAdministrador(const QString &CodUsuario, const QString &Opciones)
{
    const bool es = TieneCategoria(CodUsuario, QStringLiteral("Administrador"));
    // "Silencio" is also part of "Silenciosa", so either word suppresses the warning here, whereas
    // TipoAccesoPrograma needs the longer one.
    if (!es && !Opciones.contains(QLatin1String("Silencio")))
        MensajeAviso(
            QStringLiteral("¡Es necesario ser un usuario con categoría de Administrador para realizar este proceso!"));
    return es;
}

bool TModuloDatos::EsUsuarioConfigurador(const QString &CodUsuario, const QString &Opciones)
{
    // An administrator also passes as configurator. The inner call is silent so that a refusal
    // shows one warning, the one naming the category asked for.
    const bool es = EsUsuarioAdministrador(CodUsuario, QStringLiteral("Silenciosa")) ||
                    TieneCategoria(CodUsuario, QStringLiteral("Configurador"));
    if (!es && !Opciones.contains(QLatin1String("Silencio")))
        MensajeAviso(
            QStringLiteral("¡Es necesario ser un usuario con categoría de Configurador para realizar este proceso!"));
    return es;
}

// An entry hides every field whose name contains it, and an entry starting with '-' exempts one
// exact name. With "Precio,-PrecioVenta", PrecioCoste is hidden and PrecioVenta stays visible, but
// PrecioVenta2 is hidden.
bool EsCampoNoVisible(const QString &CamposNoVisibles, const QString &NombreCampo)
{
    if (CamposNoVisibles.isEmpty())
        return false;
    QStringList entradas;
    for (const QString &entrada : CamposNoVisibles.split(QLatin1Char(','))) {
        // The first empty entry ends the list: "A,,B" is read as A alone. Lists must therefore
        // come without doubled commas.
        if (entrada.isEmpty())
            break;
        entradas.append(entrada);
    }
    // Exemptions are tried before any hiding entry, so they win wherever they stand in the list.
    if (CamposNoVisibles.contains(QLatin1Char('-')))
        for (const QString &entrada : entradas)
            if (entrada.contains(QLatin1Char('-')) && entrada.mid(1).compare(NombreCampo, Qt::CaseInsensitive) == 0)
                return false;
    for (const QString &entrada : entradas)
        if (NombreCampo.contains(entrada, Qt::CaseInsensitive))
            return true;
    return false;
}

// Relies on the list AccesoAutorizado puts in the session, so it reflects the user only after that
// call.
bool TModuloDatos::EsCampoNoVisibleUsuarioActual(const QString &NombreCampo) const
{
    return EsCampoNoVisible(SesionAplicacion.CamposNoVisiblesUsuario, NombreCampo);
}

// Follows one step only: a profile that names another profile is not resolved further. Without a
// profile, without a row or on a database error the user's own code is returned, so callers get a
// usable code in each case.
QString TModuloDatos::GetCodigoUsuarioPerfil(const QString &CodUsuario)
{
    try {
        const QString perfil = bd::Valor(QStringLiteral("SELECT CodigoUsuarioPerfil FROM USUARIO WHERE Codigo = ?"),
                                         {CodUsuario}, *Enlace(ConexionDatabaseGeneral))
                                   .toString();
        return perfil.isEmpty() ? CodUsuario : perfil;
    } catch (const sql::SqlError &) {
        return CodUsuario;
    }
}

// The name decides both the row (own or profile) and the place (a column or an entry in the
// Configuracion memo). GrabarConfiguracionUsuario makes the same two choices, and they must stay
// alike or a saved value would not be read back.
QString TModuloDatos::LeerConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                               const QString &ValorPorDefecto)
{
    const QString fila = EsConfiguracionPropia(NombreVariable) ? CodUsuario : GetCodigoUsuarioPerfil(CodUsuario);
    const QString columna = ColumnaConfiguracion(NombreVariable);
    try {
        const QVariantMap usuario =
            bd::Fila(QStringLiteral("SELECT ") + (columna.isEmpty() ? QStringLiteral("Configuracion") : columna) +
                         QStringLiteral(" FROM USUARIO WHERE Codigo = ?"),
                     {fila}, *Enlace(ConexionDatabaseGeneral));
        if (usuario.isEmpty())
            return ValorPorDefecto;
        const QString texto = usuario.first().toString().replace(QStringLiteral("·"), QStringLiteral("\r\n"));
        // A column's text is returned even when empty, so an emptied list stays empty. For a memo
        // entry, empty and absent cannot be told apart and both give the default.
        if (!columna.isEmpty())
            return texto;
        const QString valor = ValorParametro(NombreVariable, texto);
        return valor.isEmpty() ? ValorPorDefecto : valor;
    } catch (const sql::SqlError &) {
        return ValorPorDefecto;
    }
}

void TModuloDatos::GrabarConfiguracionUsuario(const QString &CodUsuario, const QString &NombreVariable,
                                              const QString &Valor)
{
    const QString fila = EsConfiguracionPropia(NombreVariable) ? CodUsuario : GetCodigoUsuarioPerfil(CodUsuario);
    const QString columna = ColumnaConfiguracion(NombreVariable);
    try {
        // A column setting is replaced whole, so the caller passes the complete new text and not
        // just a changed line.
        if (!columna.isEmpty()) {
            EjecutarConNombres(ConexionDatabaseGeneral,
                               QStringLiteral("UPDATE USUARIO SET ") + columna +
                                   QStringLiteral(" = :Valor WHERE Codigo = :Codigo"),
                               {{QStringLiteral("Valor"), Valor}, {QStringLiteral("Codigo"), fila}});
            return;
        }
        const QVariantMap usuario = bd::Fila(QStringLiteral("SELECT Configuracion FROM USUARIO WHERE Codigo = ?"),
                                             {fila}, *Enlace(ConexionDatabaseGeneral));
        if (usuario.isEmpty())
            return;
        // The memo holds many settings in one column, so the current text is read, one value is
        // changed and the whole is written back; writing the value alone would erase the others.
        QString texto =
            ConfiguracionConValor(usuario.value(QStringLiteral("Configuracion")).toString(), NombreVariable, Valor);
        // A secret still in the clear (an older installation's) goes out encrypted.
        CifrarSecretosMemo(texto, ClavesSecretasCorreo());
        EjecutarConNombres(ConexionDatabaseGeneral,
                           QStringLiteral("UPDATE USUARIO SET Configuracion = :Valor WHERE Codigo = :Codigo"),
                           {{QStringLiteral("Valor"), texto}, {QStringLiteral("Codigo"), fila}});
    } catch (const sql::SqlError &error) {
        MensajeAviso(QStringLiteral("¡Imposible grabar la configuración del usuario!. Motivo: ") + error.text());
    } catch (const std::runtime_error &error) {
        // The installation's key for the secrets could not be read or made.
        MensajeAviso(QStringLiteral("¡Imposible grabar la configuración del usuario!. Motivo: ") +
                     QString::fromUtf8(error.what()));
    }
}

} // namespace qvn
