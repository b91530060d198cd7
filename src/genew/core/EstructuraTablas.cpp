/*
 * Assembles structure texts from files and answers questions about the tables they define. Each
 * text is split into lines, and a table's definition is the first unbroken run of lines that begin
 * with its name, so whatever is placed earlier in the text wins. Reading, merging and extraction
 * all lean on that rule: special and complementary definitions are put in front instead of
 * replacing lines further down. The functions keep no state between calls; warnings gather in
 * lists that travel with the result.
 */
#include "EstructuraTablas.h"

#include "ScriptTabla.h"
#include <genew/data/FuncionesSistema.h>
#include <genew/data/FuncionesValores.h>
#include <platform/os/Paths.h>
#include <platform/os/TextEncoding.h>
#include <platform/rtl/Textos.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <algorithm>

namespace qvn {

namespace {

// Both headings are compared with the whole trimmed line, case included; a line that differs is
// taken as a definition.
const QString SeccionSustitutivas = QStringLiteral("[Definiciones Nuevas o Sustitutivas]");
const QString SeccionComplementarias = QStringLiteral("[Definiciones Complementarias]");

// A line without "/" is returned whole, date part included. An empty line gives an empty name,
// which is why it ends a named table's block.
QString PrimerCampo(const QString &Linea)
{
    const qsizetype Barra = Linea.indexOf(u'/');
    return Barra < 0 ? Linea : Linea.left(Barra);
}

// The text between the first "|" and the next one (or the end of the line).
QString ParteFecha(const QString &Linea)
{
    return Linea.section(u'|', 1, 1);
}

// Sorted without duplicates, as a sorted string list ignoring case keeps it.
void InsertarOrdenado(QStringList &Lista, const QString &Nombre)
{
    const auto Menor = [](const QString &a, const QString &b) { return a.compare(b, Qt::CaseInsensitive) < 0; };
    const auto Pos = std::lower_bound(Lista.begin(), Lista.end(), Nombre, Menor);
    // Names that differ only in case count as one, and the spelling that came first stays:
    // "Cliente" then "CLIENTE" leaves "Cliente".
    if (Pos == Lista.end() || Pos->compare(Nombre, Qt::CaseInsensitive) != 0)
        Lista.insert(Pos, Nombre);
}

// Opciones must arrive wrapped in commas, so that asking for "Campos" does not match inside
// ",CamposUsuario,". Empty means every kind.
bool TieneOpcion(const QString &Opciones, const QString &Tipo)
{
    return Opciones.isEmpty() || Opciones.contains(u',' + Tipo + u',');
}

// The lines carry the caller's spelling of the table, not the row's, because blocks are matched
// with case by default. A row with OrdenCampo 5, field Color, type "Alfanumerico" and length 20
// gives "T/C/1005/Color/ftString/20/", whose last field, the key, is empty.
QStringList LineasCamposUsuario(const QString &NombreTabla, const QList<CampoUsuario> &CamposUsuario)
{
    QStringList Lineas;
    for (const CampoUsuario &Campo : CamposUsuario) {
        const QString Tipo = TipoCampoUsuario(Campo.TipoCampo);
        if (Tipo.isEmpty() || Campo.NombreTabla.compare(NombreTabla, Qt::CaseInsensitive) != 0)
            continue;
        Lineas << NombreTabla + QStringLiteral("/C/") + QString::number(Campo.OrdenCampo + 1000) + u'/' +
                      Campo.NombreCampo + u'/' + Tipo + u'/' + Campo.LongitudCampo + u'/';
    }
    return Lineas;
}

// The text of a structure file without the lines that cannot be used, each
// reported with the file and its line number.
QString LineasUtilizables(const QString &Texto, const QString &Archivo, QStringList &Avisos)
{
    const QStringList Lineas = LineasEstructura(Texto);
    QStringList Utilizables;
    for (qsizetype i = 0; i < Lineas.size(); ++i) {
        const QString &Linea = Lineas[i];
        // Section headings are not table lines, so they skip the check and stay in the text for
        // CombinarArchivoCfg to find.
        const QString Error = Linea.trimmed().startsWith(u'[') ? QString() : ErrorLineaEstructura(Linea);
        if (Error.isEmpty())
            Utilizables << Linea;
        else
            Avisos << QStringLiteral("Se ignora la línea %1 del archivo de estructuras %2: %3")
                          .arg(i + 1)
                          .arg(Archivo, Error);
    }
    // With nothing left out the original text is returned as it came, line ends included;
    // otherwise it is rebuilt with CR LF.
    return Utilizables.size() == Lineas.size() ? Texto : UnirLineasEstructura(Utilizables);
}

// A structure file's usable lines; false when it cannot be read.
bool LeerLineasUtilizables(const QString &Ruta, QString &Texto, QStringList &Avisos)
{
    if (!LeerArchivoEstructura(Ruta, Texto))
        return false;
    Texto = LineasUtilizables(Texto, Ruta, Avisos);
    return true;
}

} // namespace

QString TipoCampoUsuario(const QString &TipoCampo)
{
    if (TipoCampo == QStringLiteral("Alfanumerico"))
        return QStringLiteral("ftString");
    if (TipoCampo == QStringLiteral("Numerico"))
        return QStringLiteral("ftFloat");
    if (TipoCampo == QStringLiteral("Entero"))
        return QStringLiteral("ftInteger");
    if (TipoCampo == QStringLiteral("Fecha"))
        return QStringLiteral("ftDateTime");
    if (TipoCampo == QStringLiteral("Texto"))
        return QStringLiteral("ftMemo");
    return {};
}

// The result has at least one line, since an empty text gives one empty line, and a final line
// break adds an empty line at the end: "a\r\nb\r\n" gives "a", "b" and "". Callers have to expect
// those empty entries.
QStringList LineasEstructura(const QString &Texto)
{
    QStringList Lineas = Texto.split(u'\n');
    for (QString &Linea : Lineas)
        if (Linea.endsWith(u'\r'))
            Linea.chop(1);
    return Lineas;
}

QString UnirLineasEstructura(const QStringList &Lineas)
{
    return Lineas.join(CRLF);
}

QStringList CamposLineaEstructura(const QString &Linea)
{
    // The date part is cut before splitting, so a "/" inside a date adds no fields.
    const qsizetype Barra = Linea.indexOf(u'|');
    return (Barra < 0 ? Linea : Linea.left(Barra)).split(u'/');
}

QStringList BloqueTabla(const QStringList &Lineas, const QString &NombreTabla, Qt::CaseSensitivity Sensibilidad)
{
    QStringList Bloque;
    for (const QString &Linea : Lineas) {
        // Lines before the first match are passed over; after it, the first line of anything else
        // ends the search. With lines A, B, B, A, B the block of B is the second and third, and
        // the fifth is ignored.
        if (PrimerCampo(Linea).compare(NombreTabla, Sensibilidad) == 0)
            Bloque << Linea;
        else if (!Bloque.isEmpty())
            break;
    }
    return Bloque;
}

QStringList LineasDeTipo(const QStringList &Lineas, const QString &Tipo)
{
    QStringList Resultado;
    for (const QString &Linea : Lineas) {
        const QStringList Campos = CamposLineaEstructura(Linea);
        // Lines with a single field, such as empty ones, have no kind to compare.
        if (Campos.size() > 1 && Campos[1] == Tipo)
            Resultado << Linea;
    }
    return Resultado;
}

QString GetTablasArchivoCfg(const QString &strArchivoCfg, const QString &Opciones)
{
    QStringList Nombres;
    QStringList Fechas; // the date part of each name's first line, kept beside the sorted names
    for (const QString &Linea : LineasEstructura(strArchivoCfg)) {
        const QString Fecha = ParteFecha(Linea);
        if (Fecha.isEmpty())
            continue;
        const QString Nombre = PrimerCampo(Linea);
        const qsizetype Antes = Nombres.size();
        InsertarOrdenado(Nombres, Nombre);
        // The list grows only when the name is new, so Fechas gets one entry for each name, at the
        // same position. Lines B|1, A|2 and B|3 give names A, B and dates 2, 1; the third changes
        // nothing.
        if (Nombres.size() != Antes)
            Fechas.insert(Nombres.indexOf(Nombre), Fecha);
    }
    if (Opciones.contains(QStringLiteral("IncluirFecha")))
        for (qsizetype i = 0; i < Nombres.size(); ++i)
            Nombres[i] += u'|' + Fechas[i];
    return UnirLineasEstructura(Nombres);
}

QString GetScriptCfgTabla(const QString &NombreTabla, const QString &strArchivoCfg, const QString &Opciones,
                          const QList<CampoUsuario> &CamposUsuario)
{
    // An empty choice must stay empty, because TieneOpcion reads that as all kinds; wrapped as
    // ",," it would select none.
    const QString Seleccion = Opciones.isEmpty() ? QString() : u',' + Opciones + u',';
    const QStringList Bloque = BloqueTabla(LineasEstructura(strArchivoCfg), NombreTabla);
    QStringList Resultado;
    if (TieneOpcion(Seleccion, QStringLiteral("Campos")))
        Resultado << LineasDeTipo(Bloque, QStringLiteral("C"));
    if (TieneOpcion(Seleccion, QStringLiteral("CamposUsuario")))
        Resultado << LineasCamposUsuario(NombreTabla, CamposUsuario);
    if (TieneOpcion(Seleccion, QStringLiteral("Indices")))
        Resultado << LineasDeTipo(Bloque, QStringLiteral("I"));
    if (TieneOpcion(Seleccion, QStringLiteral("SQL")))
        Resultado << LineasDeTipo(Bloque, QStringLiteral("SQL"));
    return UnirLineasEstructura(Resultado);
}

QString GetCamposTablaFromScript(const QString &NombreTabla, const QString &Script, const QString &Opciones)
{
    const bool IncluirTipo = Opciones.contains(QStringLiteral("IncluirTipo"));
    const bool IncluirLongitud = Opciones.contains(QStringLiteral("IncluirLongitud"));
    QStringList Nombres;
    // Lines of the table that appear again after other tables are ignored, as by every reader.
    for (const QString &Linea : BloqueTabla(LineasEstructura(Script), NombreTabla)) {
        const QStringList Campos = CamposLineaEstructura(Linea);
        // A column line needs at least four fields for its name to exist; a missing type or length
        // comes out empty through value().
        if (Campos.size() < 4 || Campos[1] != QStringLiteral("C"))
            continue;
        QString Nombre = Campos[3];
        if (IncluirTipo)
            Nombre += u'/' + Campos.value(4);
        if (IncluirLongitud)
            Nombre += u'/' + Campos.value(5);
        Nombres << Nombre;
    }
    return UnirLineasEstructura(Nombres);
}

QString GetScriptCampo(const QString &NombreTabla, const QString &NombreCampo, const QString &strArchivoCfg,
                       const QString &Opciones, const QList<CampoUsuario> &CamposUsuario)
{
    // The slashes on both sides make the match whole and exact in case, so "Cod" does not find
    // "Codigo". Column lines come first in the script, so a column is found before an index of the
    // same name.
    const QString Buscado = u'/' + NombreCampo + u'/';
    for (const QString &Linea :
         LineasEstructura(GetScriptCfgTabla(NombreTabla, strArchivoCfg, QString(), CamposUsuario))) {
        if (!Linea.contains(Buscado))
            continue;
        return Opciones.contains(QStringLiteral("TipoCampo")) ? CamposLineaEstructura(Linea).value(4) : Linea;
    }
    return {};
}

QStringList GetTablasFromArchivoCfg(const QString &strArchivoCfg, const QString &Opciones)
{
    QStringList Tablas;
    for (const QString &Entrada : LineasEstructura(GetTablasArchivoCfg(strArchivoCfg, QString()))) {
        // PrimerCampo leaves the date on a line that has no "/" before its "|", so the name is cut
        // here.
        const QString Nombre = Entrada.section(u'|', 0, 0);
        // A text without dated tables still yields one empty entry from LineasEstructura.
        if (Nombre.isEmpty())
            continue;
        if (Opciones == QStringLiteral("ExcluirTablasBDGeneral") && EsTablaGeneral(Nombre))
            continue;
        if (Opciones == QStringLiteral("IncluirSoloTablasBDGeneral") && !EsTablaGeneral(Nombre))
            continue;
        Tablas << Nombre;
    }
    return Tablas;
}

// The result runs from strongest to weakest: extended definitions, then the substitute section,
// then the base. The extended ones are built from Base alone, so a table named in both sections
// does not pick up its substitute lines there.
QString CombinarArchivoCfg(const QString &Base, const QString &Complementario)
{
    QStringList Sustitutivas;
    QStringList Complementarias;
    QStringList *Seccion = &Sustitutivas;
    for (const QString &Linea : LineasEstructura(Complementario)) {
        // Dropping blank lines lets lines of one table that only blanks separate form a single
        // block.
        if (Linea.trimmed().isEmpty())
            continue;
        if (Linea.trimmed() == SeccionSustitutivas)
            Seccion = &Sustitutivas;
        else if (Linea.trimmed() == SeccionComplementarias)
            Seccion = &Complementarias;
        else
            *Seccion << Linea;
    }

    QString Resultado = Base;
    if (!Sustitutivas.isEmpty())
        Resultado = UnirLineasEstructura(Sustitutivas) + CRLF + CRLF + Resultado;
    if (Complementarias.isEmpty())
        return Resultado;

    // Every table the section names is merged, with or without a date part:
    // listing only dated tables would drop the other lines without a word.
    QStringList Tablas;
    for (const QString &Linea : Complementarias)
        InsertarOrdenado(Tablas, PrimerCampo(Linea));
    const QStringList LineasBase = LineasEstructura(Base);
    QStringList Combinado;
    for (const QString &Tabla : Tablas) {
        const QStringList DeBase = BloqueTabla(LineasBase, Tabla);
        const QStringList Extra = BloqueTabla(Complementarias, Tabla);
        // Kinds are kept together, base lines first: base T/C/1 and T/I/1 with extra T/C/2 become
        // T/C/1, T/C/2, T/I/1. A table the base lacks gets just its extra lines.
        for (const QString &Tipo : {QStringLiteral("C"), QStringLiteral("I"), QStringLiteral("SQL")})
            Combinado << LineasDeTipo(DeBase, Tipo) << LineasDeTipo(Extra, Tipo);
    }
    // The empty line keeps the merged block of the last table apart from a
    // block of the same table at the top of the base text.
    return UnirLineasEstructura(Combinado) + CRLF + CRLF + Resultado;
}

// Texto is left as it was when the file cannot be opened, so callers that reuse the variable clear
// it first.
bool LeerArchivoEstructura(const QString &Ruta, QString &Texto)
{
    QFile Archivo(Ruta);
    if (!Archivo.open(QIODevice::ReadOnly))
        return false;
    Texto = DecodeUtf8OrWindows1252(Archivo.readAll());
    return true;
}

ArchivoCfg GetArchivoCfg(const QString &NombreArchivoCfg, const QString &NombreArchivoCfgEspecial,
                         const QString &NombresArchivosCfgComplementarios)
{
    ArchivoCfg Resultado;
    QString Texto;
    if (!NombreArchivoCfgEspecial.isEmpty() &&
        LeerLineasUtilizables(NombreArchivoCfgEspecial, Texto, Resultado.Avisos) && !Texto.isEmpty())
        Resultado.Texto = Texto;
    if (!NombreArchivoCfg.isEmpty()) {
        // Without this, a main file that cannot be read would add the special file's text a second
        // time.
        Texto.clear();
        if (!LeerLineasUtilizables(NombreArchivoCfg, Texto, Resultado.Avisos))
            Resultado.Avisos << QStringLiteral("No está disponible el archivo ") + NombreArchivoCfg;
        // The main text goes behind the special one, so the special file's block of a table is met
        // first.
        if (!Texto.isEmpty())
            Resultado.Texto += CRLF + Texto;
    }
    // Splitting an empty list still gives one empty name, which the check below skips. Each file
    // is merged into the result so far, so a later file extends or overrides what earlier ones
    // left.
    for (const QString &Nombre : NombresArchivosCfgComplementarios.split(u',')) {
        Texto.clear();
        if (!Nombre.isEmpty() && QFileInfo::exists(Nombre) && LeerLineasUtilizables(Nombre, Texto, Resultado.Avisos))
            Resultado.Texto = CombinarArchivoCfg(Resultado.Texto, Texto);
    }
    return Resultado;
}

namespace {

// The installation's main, special and complementary structure files.
QStringList ArchivosCfgInstalacion()
{
    const QString Principal = ArchivoDatabaseTxt();
    // Removes the four characters of ".TXT", so DATABASE.TXT leads to DATABASE.ESP and
    // DATABASE.VRT.
    const QString Base = Principal.left(Principal.size() - 4);
    return {Principal, ResolveFileName(Base + QStringLiteral(".ESP")), ResolveFileName(Base + QStringLiteral(".VRT"))};
}

} // namespace

ArchivoCfg GetArchivoCfgInstalacion()
{
    // The positions matter: main, special and complementary, in the order GetArchivoCfg takes
    // them.
    const QStringList Archivos = ArchivosCfgInstalacion();
    return GetArchivoCfg(Archivos[0], Archivos[1], Archivos[2]);
}

QString FirmaArchivoCfgInstalacion()
{
    QString Firma;
    for (const QString &Archivo : ArchivosCfgInstalacion()) {
        const QFileInfo Info(Archivo);
        // A missing file is written as -1 for time and size, so creating or deleting one changes
        // the signature, and an empty file, of size 0, stays distinct from a missing one.
        Firma += Archivo + u'|' + QString::number(Info.exists() ? Info.lastModified().toMSecsSinceEpoch() : -1) + u'|' +
                 QString::number(Info.exists() ? Info.size() : -1) + u'\n';
    }
    return Firma;
}

} // namespace qvn
