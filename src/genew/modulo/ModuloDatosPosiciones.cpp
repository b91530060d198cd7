// Index keys and columns of tables read from the catalogue, the key text of a
// row and the position mark that restores a table's place and key span.
#include "ModuloDatos.h"

#include "CamposRegistro.h"

#include <genew/core/ServicioSQL.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/rtl/Conversions.h>
#include <platform/rtl/Formatting.h>
#include <platform/rtl/Textos.h>

namespace qvn {

namespace {

// Where the catalogue of a table is read: temporary tables in the general
// database by its name, shared tables on DatabaseGeneral, a three-part name
// on the database its first part names, anything else on the company
// database. Tabla gets the bare table name.
QString ConexionCatalogo(const QString &NombreTabla, QString &Tabla)
{
    // "Base.dbo.CLIENTES" gives CLIENTES. The order of the tests counts: a shared table goes to
    // the general database even when its name carries another one. "dbo.CLIENTES" has a single
    // dot, so it falls through to the company database.
    Tabla = NombreTabla.section(QLatin1Char('.'), -1);
    if (EsTablaTemporal(NombreTabla))
        return QStringLiteral("?") + ParametrosAplicacion.NombreBaseDatosGeneral;
    if (EsTablaGeneral(Tabla))
        return ConexionDatabaseGeneral;
    if (NombreTabla.count(QLatin1Char('.')) >= 2)
        return NombreTabla.section(QLatin1Char('.'), 0, 0);
    return ConexionDatabase;
}

// The rows of a catalogue answer as a ";" list; an error gives the empty text.
QString ListaCatalogo(const QString &Resultado)
{
    if (Resultado.startsWith(QLatin1String("Error.")))
        return {};
    // The last line break goes before the rest become ";", so the list has no empty final entry.
    // NumeroCamposIndice counts separators and depends on this.
    return QuitarSaltoFinal(Resultado).replace(CRLF, QStringLiteral(";"));
}

// Each value is closed by ";", the last one too: 5 and A give "5;A;". Splitting it therefore
// yields one extra empty part, which IrAPosicion never reaches because it counts by index columns.
QString TextoClaveCampos(const TDataSet *Tabla, const QStringList &Campos)
{
    QString texto;
    for (const QString &campo : Campos)
        texto += TextoCampoRegistro(Tabla->FindField(campo)) + QLatin1Char(';');
    return texto;
}

// A missing field gives an invalid value instead of being dropped, so the list keeps one entry per
// key column.
QVariant ValorPosicion(const TField *Campo)
{
    if (!Campo)
        return {};
    return EsCampoFechaHora(Campo) ? QVariant(Campo->AsDateTime()) : Campo->Value();
}

} // namespace

// Tables give their name directly and queries have it taken from their SQL. Any other dataset
// gives an empty name, which PosicionActual treats as having no position.
QString TModuloDatos::NombreTablaDataSet(const TDataSet *Tabla)
{
    if (const auto *tabla = dynamic_cast<const TQVNTable *>(Tabla))
        return tabla->TableName();
    if (const auto *consulta = dynamic_cast<const TADOQuery *>(Tabla))
        return TablaDeSentencia(consulta->SQL());
    return {};
}

QString TModuloDatos::NombreCamposIndice(const QString &NombreTabla, const QString &NombreIndice)
{
    QString tabla;
    const QString conexion = ConexionCatalogo(NombreTabla, tabla);
    // For table CLIENTES an empty name gives CLIENTES_Clave1 and "Clave2" gives CLIENTES_Clave2; a
    // name with an underscore is taken as complete. The query filters on the index name alone, so
    // the table prefix is what tells tables apart.
    const QString indice =
        NombreIndice.contains(QLatin1Char('_'))
            ? NombreIndice
            : tabla + QLatin1Char('_') + (NombreIndice.isEmpty() ? QStringLiteral("Clave1") : NombreIndice);
    // The order by KeyNo is essential: the callers pair these names with value lists by position.
    const QString sentencia =
        QStringLiteral("SELECT C.Name   FROM SYSINDEXES I JOIN SYSINDEXKEYS K   ON I.id = K.id AND I.indid = K.indid "
                       "  JOIN SYSCOLUMNS C ON I.id = C.id AND K.colid = C.colid   WHERE I.Name = ") +
        Entrecomillar(indice) + QStringLiteral("  ORDER BY K.KeyNo");
    // A temporary table can be created again under the same name with other keys, so its answer is
    // not requested with this flag.
    const bool cache = SesionAplicacion.ModuloDatosActivo && !EsTablaTemporal(NombreTabla);
    return ListaCatalogo(EjecutarSentenciaSQLBuffer(sentencia, BufferDatabaseTXT, conexion, {}, cache));
}

QString TModuloDatos::NombreCamposIndice(TQVNTable *Tabla, const QString &NombreIndice)
{
    return Tabla ? NombreCamposIndice(Tabla->TableName(), NombreIndice) : QString();
}

int TModuloDatos::NumeroCamposIndice(const QString &NombreTabla, const QString &)
{
    const QString campos = NombreCamposIndice(NombreTabla);
    // "A;B" has one separator and two columns. Empty text needs its own case, or it would count as
    // one.
    return campos.isEmpty() ? 0 : int(campos.count(QLatin1Char(';'))) + 1;
}

int TModuloDatos::NumeroCamposIndice(TQVNTable *Tabla, const QString &NombreIndice)
{
    return Tabla ? NumeroCamposIndice(Tabla->TableName(), NombreIndice) : 0;
}

QString TModuloDatos::NombreCamposTabla(const QString &NombreTabla, const QString &Opciones)
{
    QString tabla;
    const QString conexion = ConexionCatalogo(NombreTabla, tabla);
    const bool extendida = Opciones.contains(QLatin1String("CfgExtendida"));
    // In the extended form a row reads name,type,length. The CASE tests varchar of length -1
    // before plain varchar; the other way round those columns would come out as ftString.
    QString sentencia =
        extendida ? QStringLiteral("SELECT C.Name+','+       CASE          WHEN T.Name = 'varchar' AND C.length = -1 "
                                   "THEN 'ftMemo'         WHEN T.Name = 'varchar' THEN 'ftString'         WHEN "
                                   "T.Name = 'datetime' THEN 'ftDateTime'         WHEN T.Name = 'int' THEN "
                                   "'ftInteger'         WHEN T.Name = 'smallint' THEN 'ftSmallInt'         WHEN "
                                   "T.Name = 'text' THEN 'ftMemo'         WHEN T.Name = 'decimal' THEN 'ftFloat'    "
                                   "     ELSE 'ftUnknown'       END+       ','+CAST(C.length AS VARCHAR)   FROM "
                                   "SYSCOLUMNS C   JOIN SYSTYPES T ON C.xtype = T.xtype   JOIN SYSOBJECTS O ON C.id "
                                   "= O.id WHERE O.name = ")
                  : QStringLiteral("SELECT C.Name   FROM SYSCOLUMNS C JOIN SYSOBJECTS O        ON C.id = O.id   "
                                   "WHERE O.name = ");
    sentencia += Entrecomillar(tabla);
    if (Opciones.contains(QLatin1String("SinMemos")))
        sentencia += QStringLiteral(" AND C.xtype <> 35 ");
    // Column order is part of the contract: GetClausulaWHERETabla matches lines of bounds to
    // columns by position.
    sentencia += QStringLiteral(" ORDER BY C.colid ");
    QString resultado =
        EjecutarSentenciaSQLBuffer(sentencia, BufferDatabaseTXT, conexion, {}, SesionAplicacion.ModuloDatosActivo);
    // "OBS,ftMemo,-1" becomes "OBS,ftMemo,10;". The added ";" meets the one that replaces the line
    // break, so callers must tolerate empty entries in the extended list.
    if (extendida)
        resultado.replace(QStringLiteral("ftMemo,-1"), QStringLiteral("ftMemo,10;"));
    return ListaCatalogo(resultado);
}

QString TModuloDatos::ListaCamposTabla(const QString &NombreTabla, const QString &Condiciones)
{
    QString condiciones = Condiciones;
    condiciones.replace(QStringLiteral("Sin Campos Memo"), QStringLiteral("SinMemos"));
    QString lista = NombreCamposTabla(NombreTabla, condiciones);
    // Repeated because one pass only shortens a longer run: ";;;" becomes ";;" first. It has to
    // come before the change to line breaks, or blank lines would appear.
    while (lista.contains(QLatin1String(";;")))
        lista.replace(QStringLiteral(";;"), QStringLiteral(";"));
    if (lista.endsWith(QLatin1Char(';')))
        lista.chop(1);
    return lista.replace(QLatin1Char(';'), CRLF);
}

// Uses the columns of the Clave1 index, whichever index the table is ordered by at the moment.
QString TModuloDatos::PosicionActual(const TDataSet *Tabla)
{
    if (!Tabla)
        return {};
    const QString tabla = NombreTablaDataSet(Tabla);
    if (tabla.isEmpty())
        return {};
    return TextoClaveCampos(Tabla, NombreCamposIndice(tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts));
}

// Finds the last row among those sharing the current row's key except its final column. With key
// EMPRESA, SERIE, NUMERO it tries the current EMPRESA and SERIE, then EMPRESA alone, then the
// whole table. Any exception gives empty text.
QString TModuloDatos::PosicionUltima(TQVNTable *Tabla)
{
    if (!Tabla)
        return {};
    try {
        const QStringList claves = NombreCamposIndice(Tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        QVariantList padre;
        for (int i = 0; i + 1 < claves.size(); ++i)
            padre << Tabla->FieldByName(claves[i])->Value();
        // A second table does the searching, so the cursor and range of the caller's table stay as
        // they were.
        TQVNTable segunda(this);
        segunda.SetDatabaseName(Tabla->DatabaseName());
        segunda.SetTableName(Tabla->TableName());
        if (!AbrirEIniciarTablaOK(&segunda))
            return {};
        // Widens the parent key one value at a time until a row is found.
        for (;;) {
            // A range is set only for keys of up to five columns; with more, the whole table is
            // searched. An empty padre also means the whole table, and is the last attempt.
            if (padre.isEmpty() || claves.size() > 5)
                segunda.CancelRange();
            else
                segunda.SetRange(padre, padre);
            SituarCursorEnUltimoRegistro(&segunda);
            // A row whose first field is empty counts as not found, and the search widens.
            if (!segunda.IsEmpty() && !segunda.Fields(0)->AsString().isEmpty())
                return TextoClaveCampos(&segunda, claves);
            if (padre.isEmpty())
                return {};
            padre.removeLast();
        }
    } catch (const std::exception &) {
        return {};
    }
}

// Gives the Clave1 values in index order, the form GotoPosicion expects. They identify the row by
// value, so they do not depend on a bookmark or on the active index.
QVariant TModuloDatos::GetPosicion(TQVNTable *Tabla)
{
    if (!Tabla)
        return {};
    const QStringList claves = NombreCamposIndice(Tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    if (claves.isEmpty())
        return {};
    QVariantList valores;
    for (const QString &campo : claves)
        valores << ValorPosicion(Tabla->FindField(campo));
    return valores;
}

bool TModuloDatos::GotoPosicion(TQVNTable *Tabla, const QVariant &Posicion)
{
    if (!Tabla || !Posicion.isValid() || Posicion.isNull() || Posicion.toList().isEmpty())
        return false;
    const QString claves = NombreCamposIndice(Tabla);
    const QVariantList valores = Posicion.toList();
    return Tabla->Locate(claves, valores.size() == 1 ? valores[0] : QVariant(valores));
}

// The mark is a flat list: index name, key text of the first row, key text of the last row, then
// the Clave1 values of the current row from position 3 on. IrAPosicion reads it by these
// positions, so both must change together.
QVariant TModuloDatos::MarcarPosicion(TQVNTable *Tabla)
{
    if (!Tabla || !Tabla->Active())
        return {};
    QVariantList marca{Tabla->IndexName()};
    const QByteArray marcador = Tabla->GetBookmark();
    const QStringList campos = Tabla->CamposIndice();
    // First and last row are read with the active index's columns, to record the span the table
    // covers now. This moves the cursor, hence the bookmark taken above.
    Tabla->First();
    marca << TextoClaveCampos(Tabla, campos);
    SituarCursorEnUltimoRegistro(Tabla);
    marca << TextoClaveCampos(Tabla, campos);
    Tabla->GotoBookmark(marcador);
    Tabla->FreeBookmark(marcador);
    // Must follow the return to the bookmark; earlier it would record the last row instead of the
    // user's.
    const QVariant posicion = GetPosicion(Tabla);
    // Appending a list to a list adds its elements one by one, not as a single nested entry.
    marca << posicion.toList();
    return marca;
}

// Rebuilds order, span and row from a mark made by MarcarPosicion. False can also come after the
// index and range have been changed, when the mark has no key values or the row is not found.
bool TModuloDatos::IrAPosicion(TQVNTable *Tabla, const QVariant &Marca)
{
    const QVariantList marca = Marca.toList();
    if (!Tabla || marca.isEmpty())
        return false;
    if (!Tabla->Active())
        Tabla->Open();
    // The index comes first, since both its columns and the range depend on it, and the old range
    // is removed so it cannot limit the new one.
    Tabla->SetIndexName(marca.value(0).toString());
    Tabla->CancelRange();
    const QStringList campos = Tabla->CamposIndice();
    const QStringList primeros = marca.value(1).toString().split(QLatin1Char(';'));
    const QStringList ultimos = marca.value(2).toString().split(QLatin1Char(';'));
    QVariantList inicio, fin;
    for (int i = 0; i < campos.size(); ++i) {
        const TField *campo = Tabla->FindField(campos[i]);
        QString desde = primeros.value(i), hasta = ultimos.value(i);
        if (EsCampoHoraRegistro(campo)) {
            // Times show whole seconds: the span is widened by half a second each way.
            TDateTime d, h;
            const bool okD = TryStrToTime(desde, d), okH = TryStrToTime(hasta, h);
            const double medio = 0.5 / 86400.0;
            // TDateTime counts in days, so half a second is 0.5 / 86400. A time less than that
            // after midnight is not lowered, as it would turn negative. Text that is not a time
            // leaves its bound empty.
            desde = okD ? TimeToStr(d.Value() >= medio ? TDateTime(d.Value() - medio) : d) : QString();
            hasta = okH ? TimeToStr(TDateTime(h.Value() + medio)) : QString();
        } else if (EsCampoFechaHora(campo)) {
            if (!desde.contains(QLatin1String("00:00")))
                desde += QStringLiteral(" 00:00:00");
            hasta += QStringLiteral(" 23:59:59");
        }
        inicio << desde;
        fin << hasta;
    }
    // The same five-column limit as in PosicionUltima. Beyond it the table stays without range and
    // only the row is restored.
    if (!campos.isEmpty() && campos.size() <= 5)
        Tabla->SetRange(inicio, fin);
    const QVariantList valores = marca.mid(3);
    if (valores.isEmpty())
        return false;
    // The search uses the Clave1 columns, because those are the values the mark holds, not the
    // columns of the index just set.
    return Tabla->Locate(NombreCamposIndice(Tabla), valores.size() == 1 ? valores[0] : QVariant(valores));
}

// Names are compared without regard to case. Zero is the index of the first field and also the
// answer for a null table or an unknown name, so callers that must tell them apart have to check
// the name themselves.
int TModuloDatos::IndiceCampo(TQVNTable *Tabla, const QString &Campo)
{
    int indice = 0;
    if (Tabla)
        for (int i = 0; i < Tabla->FieldCount(); ++i)
            if (Tabla->Fields(i)->FieldName().compare(Campo, Qt::CaseInsensitive) == 0)
                indice = i;
    return indice;
}

void TModuloDatos::SituarCursorEnUltimoRegistro(TQVNTable *Tabla)
{
    // The table's own last block is read in its key order on the collation,
    // so it is the real last row whatever the first character of the keys.
    if (Tabla)
        Tabla->Last();
}

} // namespace qvn
