#include "CreacionTablas.h"

#include "InstalacionInicial.h"
#include "ScriptTabla.h"
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesTipos.h>

#include <algorithm>

namespace qvn {

namespace {

const QString TablaTemporal = QStringLiteral("Tabla Temporal");

// The field type and length of a catalogue column.
QPair<QString, QString> TipoCatalogo(const ColumnaCatalogo &Columna)
{
    const auto LongitudTexto = [&] {
        bool Numero = false;
        Columna.Longitud.trimmed().toInt(&Numero);
        return Numero ? Columna.Longitud.trimmed() : QStringLiteral("2");
    };
    const QString Tipo = Columna.Tipo.toLower();
    if (Tipo == QStringLiteral("int"))
        return {QStringLiteral("ftInteger"), QStringLiteral("0")};
    if (Tipo == QStringLiteral("smallint"))
        return {QStringLiteral("ftSmallint"), QStringLiteral("0")};
    if (Tipo == QStringLiteral("decimal"))
        return {QStringLiteral("ftFloat"), QStringLiteral("0")};
    if (Tipo == QStringLiteral("text"))
        return {QStringLiteral("ftMemo"), QStringLiteral("10")};
    if (Tipo == QStringLiteral("varchar"))
        return {QStringLiteral("ftString"), LongitudTexto()};
    if (Tipo == QStringLiteral("nvarchar"))
        return {QStringLiteral("ftWideString"), LongitudTexto()};
    if (Tipo == QStringLiteral("datetime"))
        return {QStringLiteral("ftDateTime"), QStringLiteral("0")};
    return {Columna.Tipo, Columna.Longitud};
}

} // namespace

bool EsErrorAperturaTablaInexistente(const QString &TextoError)
{
    return EsErrorTablaInexistente(TextoError) ||
           TextoError.contains(QStringLiteral("File or directory does not exist"));
}

bool EsTextoTablaTemporal(const QString &ArchivoCfg)
{
    return ArchivoCfg.contains(TablaTemporal);
}

int InstanciaTablaTemporal(const QString &ArchivoCfg)
{
    const QString Primera = LineasEstructura(ArchivoCfg).value(0);
    return Primera.mid(Primera.indexOf(TablaTemporal) + TablaTemporal.size()).trimmed().toInt();
}

QStringList LineasCamposUsuarioCreacion(const QString &NombreTabla, const QList<CampoUsuario> &Campos,
                                        QStringList &Avisos)
{
    QStringList Lineas;
    int Numero = 1000;
    for (const CampoUsuario &Campo : Campos) {
        if (Campo.NombreTabla.compare(NombreTabla, Qt::CaseInsensitive) != 0)
            continue;
        if (!EsNombreSQLValido(NombreColumnaSQL(Campo.NombreCampo))) {
            Avisos << QStringLiteral("Se ha producido un error al incorporar los Campos de Usuario en la tabla: ") +
                          NombreTabla + QStringLiteral(". Motivo: el nombre de campo \"") + Campo.NombreCampo +
                          QStringLiteral("\" no es válido");
            continue;
        }
        const QString Tipo = TipoCampoUsuario(Campo.TipoCampo);
        const QString Linea =
            NombreTabla + QStringLiteral("/C/") + QString::number(Numero++) + u'/' + Campo.NombreCampo + u'/';
        Lineas << (Tipo.isEmpty() ? Linea + Campo.LongitudCampo + QStringLiteral("/NO")
                                  : Linea + Tipo + u'/' + Campo.LongitudCampo + QStringLiteral("/NO"));
    }
    return Lineas;
}

PlanCreacionTabla PlanificarCreacionTabla(const QString &NombreTabla, const QString &ArchivoCfg,
                                          const QList<CampoUsuario> &CamposUsuario, const QString &FechaVaciaSQL)
{
    PlanCreacionTabla Plan;
    Plan.NombreTabla = NombreTabla;
    Plan.Temporal = EsTextoTablaTemporal(ArchivoCfg);
    QStringList Lineas = LineasEstructura(ArchivoCfg);
    if (Plan.Temporal) {
        Plan.NInstancia = InstanciaTablaTemporal(ArchivoCfg);
        Lineas.removeFirst();
    } else {
        Lineas = BloqueTabla(Lineas, NombreTabla, Qt::CaseInsensitive);
    }
    Plan.Columnas = LineasDeTipo(Lineas, QStringLiteral("C"));
    if (!Plan.Temporal && NombreTabla.compare(QStringLiteral("CAMPOUSR"), Qt::CaseInsensitive) != 0)
        Plan.Columnas << LineasCamposUsuarioCreacion(NombreTabla, CamposUsuario, Plan.Avisos);
    Plan.Indices = LineasDeTipo(Lineas, QStringLiteral("I"));

    const SentenciaSQL Tabla = SentenciaCreacionTabla(NombreTabla, Plan.Columnas, FechaVaciaSQL);
    if (!Tabla.Ok()) {
        Plan.Error = Tabla.Error;
        return Plan;
    }
    const SentenciasIndices Indices = SentenciasCreacionIndices(NombreTabla, Plan.Indices);
    if (!Indices.Ok()) {
        Plan.Error = Indices.Error;
        return Plan;
    }
    if (Plan.Temporal)
        Plan.SentenciaBorrado = SentenciaBorradoTablaTemporal(NombreTabla).Texto;
    Plan.SentenciaTabla = Tabla.Texto;
    Plan.SentenciasIndices = Indices.Textos;
    if (!Plan.Temporal && NombreTabla == QStringLiteral("EMPRESA"))
        Plan.SentenciaEmpresaInicial = QStringLiteral("INSERT INTO EMPRESA (Codigo, Nombre, Abreviatura) VALUES (1, ") +
                                       Entrecomillar(NombreInstalacion) + QStringLiteral(", ") +
                                       Entrecomillar(NombreInstalacion) + u')';
    return Plan;
}

QStringList TablasSentenciaSQL(const QString &SentenciaSQL)
{
    const QChar Separador(0x1F);
    QString Texto = SentenciaSQL;
    Texto.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    for (const QString &Palabra : {QStringLiteral("DELETE FROM "), QStringLiteral("FROM "), QStringLiteral("JOIN "),
                                   QStringLiteral("UPDATE "), QStringLiteral(" INTO ")})
        Texto.replace(Palabra, Separador);
    QStringList Tablas;
    const QStringList Partes = Texto.split(Separador);
    for (qsizetype i = 1; i < Partes.size(); ++i) {
        const QString Nombre = Partes[i].section(u' ', 0, 0);
        if (Nombre.isEmpty())
            break;
        if (!Tablas.contains(Nombre))
            Tablas << Nombre;
    }
    return Tablas;
}

QStringList SentenciasCompletarTabla(const QString &NombreTabla, const QStringList &LineasColumnas,
                                     const QList<ColumnaCatalogo> &Columnas, const QString &FechaVaciaSQL)
{
    QStringList Sentencias;
    if (!EsNombreSQLValido(NombreTabla))
        return Sentencias;
    const QString Alterar = QStringLiteral("ALTER TABLE ") + NombreTabla;
    for (const QString &Linea : LineasColumnas) {
        if (!ErrorLineaEstructura(Linea).isEmpty())
            continue;
        const QStringList Campos = CamposLineaEstructura(Linea);
        const TFieldType Tipo = TipoCampoDeNombre(Campos[4]);
        const QString Definicion = GetSQLColumnDefinition(Linea, FechaVaciaSQL);
        if (Definicion.isEmpty() || Tipo == TFieldType::ftAutoInc)
            continue;
        const QString Columna = NombreColumnaSQL(Campos[3]);
        const auto Existente = std::find_if(Columnas.cbegin(), Columnas.cend(), [&](const ColumnaCatalogo &C) {
            return C.Nombre.compare(Columna, Qt::CaseInsensitive) == 0;
        });
        if (Existente == Columnas.cend()) {
            Sentencias << Alterar + QStringLiteral(" ADD ") + Definicion;
            continue;
        }
        if (Tipo != TFieldType::ftString && Tipo != TFieldType::ftWideString)
            continue;
        const QString TipoExistente = Existente->Tipo.toLower();
        const bool Ancho = TipoExistente.startsWith(u'n');
        if (TipoExistente.mid(Ancho ? 1 : 0) != QStringLiteral("varchar") &&
            TipoExistente.mid(Ancho ? 1 : 0) != QStringLiteral("char"))
            continue;
        bool Numero = false;
        const int Actual = Existente->Longitud.toInt(&Numero);
        // A MAX column (no positive length) holds any text already.
        if (!Numero || Actual <= 0 || Actual >= Campos[5].toInt())
            continue;
        Sentencias << Alterar + QStringLiteral(" ALTER COLUMN ") + Columna +
                          (Ancho || Tipo == TFieldType::ftWideString ? QStringLiteral(" NVARCHAR(")
                                                                     : QStringLiteral(" VARCHAR(")) +
                          Campos[5] + (Existente->Nula ? QStringLiteral(")") : QStringLiteral(") NOT NULL"));
    }
    return Sentencias;
}

QString SentenciaColumnasCatalogo(const QString &NombreTabla)
{
    return QStringLiteral("SELECT C.name, T.name, C.length FROM SYSCOLUMNS C   JOIN SYSOBJECTS O ON C.id = O.id   "
                          "JOIN SYSTYPES T ON C.xtype = T.xtype   WHERE O.Name = ") +
           Entrecomillar(NombreTabla) + QStringLiteral("  ORDER BY C.id");
}

QString SentenciaIndicesCatalogo(const QString &NombreTabla)
{
    return EsNombreSQLValido(NombreTabla) ? QStringLiteral("EXEC sp_helpindex ") + NombreTabla : QString();
}

QString ScriptCfgTablaDesdeCatalogo(const QString &NombreTabla, const QList<ColumnaCatalogo> &Columnas,
                                    const QList<IndiceCatalogo> &Indices)
{
    QStringList Lineas;
    for (qsizetype i = 0; i < Columnas.size(); ++i) {
        const auto [Tipo, Longitud] = TipoCatalogo(Columnas[i]);
        Lineas << NombreTabla + QStringLiteral("/C/") + QString::number(i + 1) + u'/' + Columnas[i].Nombre + u'/' +
                      Tipo + u'/' + Longitud + u'/';
    }
    int Numero = 0;
    int CamposClave = 0;
    for (const IndiceCatalogo &Indice : Indices) {
        if (!Indice.Nombre.contains(NombreTabla + QStringLiteral("_Clave")))
            continue;
        // The name after the table's own and its "_", also for a table whose name holds "_".
        const qsizetype Inicio = Indice.Nombre.indexOf(NombreTabla + QStringLiteral("_Clave"));
        QString Nombre = Indice.Nombre.mid(Inicio + NombreTabla.size() + 1);
        QString Claves = Indice.Claves;
        Claves.remove(u' ').replace(u',', u';');
        if (Nombre == QStringLiteral("Clave1")) {
            Nombre = QStringLiteral("<Primary>");
            CamposClave = Claves.split(u';', Qt::SkipEmptyParts).size();
        }
        Lineas << NombreTabla + QStringLiteral("/I/") + QString::number(++Numero) + u'/' + Nombre + u'/' + Claves;
    }
    for (int i = 0; i < CamposClave && i < Lineas.size(); ++i)
        Lineas[i] += u'*';
    return UnirLineasEstructura(Lineas);
}

} // namespace qvn
