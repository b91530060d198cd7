// The responsibility record of a document (who did, approved and registered
// it), read for printing and copied to a duplicated document, and the rights
// on processes, tables and stored SQL queries that complete the program rights.
#include "ModuloDatos.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/TablasTemporales.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNTable.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// These names are no columns of RESPDOC. MirarRegistroResponsabilidad resolves them by dropping
// the six letters of "Nombre", so "NombreAprobadoPor" leads to the code in AprobadoPor and from
// there to a name in OPERARIO. A new entry must keep that prefix and match a column.
const QString PseudoCampos = QStringLiteral("NombreRealizadoPor;NombreAprobadoPor;NombreRegistradoPor");
// AsignaResponsabilidadDocumental reads and writes these by position, so one list serves both
// passes.
const QStringList CamposCopiados{QStringLiteral("RealizadoPor"), QStringLiteral("AprobadoPor"),
                                 QStringLiteral("FechaRealizacion"), QStringLiteral("FechaAprobacion"),
                                 QStringLiteral("RegistradoPor")};

// Finds the record of a row on RESPDOC (open on its key): a key ending in
// "|" first without that last character, then whole; any other key whole.
bool SituarResponsabilidad(TQVNTable &Respdoc, const QString &NombreTabla, const QString &Clave)
{
    // On success the cursor stays on the row found, and AsignaResponsabilidadDocumental then reads
    // or edits it there.
    if (Clave.endsWith(QLatin1Char('|')) && Respdoc.FindKey({NombreTabla, Clave.chopped(1)}))
        return true;
    return Respdoc.FindKey({NombreTabla, Clave});
}

// Compares whole items, trimmed and regardless of letter case: "ana" is in "LUIS, ANA" but not in
// "ANA2". An empty list still has one empty item, so an empty Elemento matches it.
bool EnLista(const QString &Lista, const QString &Elemento)
{
    for (const QString &item : Lista.split(QLatin1Char(',')))
        if (item.trimmed().compare(Elemento.trimmed(), Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

} // namespace

// Returns the texts of the requested fields of a document's responsibility record, or an invalid
// QVariant when there is no record or reading fails. An empty Campos asks for all columns followed
// by the three names in PseudoCampos.
QVariant TModuloDatos::MirarRegistroResponsabilidad(const QString &NombreTabla, const QString &ClaveTabla,
                                                    const QString &Campos)
{
    try {
        // Read by key with one text, so the engine keeps the statement prepared for every document printed.
        const QString respdoc = QStringLiteral("RESPDOC");
        const QString sentencia = QStringLiteral("SELECT * FROM ") + NombreTablaReal(respdoc) +
                                  QStringLiteral(" WHERE NombreTabla = ? AND ClaveTabla = ?");
        // Records are kept under the original table name, the same form
        // AsignaResponsabilidadDocumental writes.
        const QString tabla = NombreTablaOriginal(NombreTabla);
        // The first row, its columns' names and values in the statement's order.
        QStringList columnas;
        // An empty fila means "no row yet". It makes the reader keep the first row only, and it
        // decides whether the second lookup with the whole key is needed.
        QVariantList fila;
        const auto leer = [&](const QString &Clave) {
            bd::Recorrer(
                sentencia, {tabla, Clave},
                [&](const sql::Statement &Responsable) {
                    if (!fila.isEmpty())
                        return;
                    for (int c = 0; c < Responsable.ColumnCount(); ++c) {
                        columnas << Responsable.Column(c).name;
                        fila << Responsable.Value(c);
                    }
                },
                *Enlace(ConexionDeTabla(respdoc)));
        };
        // A key ending in "|" is looked up first without that last character, then whole.
        if (ClaveTabla.endsWith(QLatin1Char('|')))
            leer(ClaveTabla.chopped(1));
        if (fila.isEmpty())
            leer(ClaveTabla);
        if (fila.isEmpty())
            return {};
        // The pointer leads into fila, so fila must not change while one is in use. Null means
        // that the record has no such column.
        const auto columna = [&](const QString &Campo) -> const QVariant * {
            for (int i = 0; i < columnas.size(); ++i)
                if (columnas[i].compare(Campo, Qt::CaseInsensitive) == 0)
                    return &fila[i];
            return nullptr;
        };
        QString campos = Campos;
        if (campos.isEmpty())
            campos = columnas.join(QLatin1Char(';')) + QLatin1Char(';') + PseudoCampos;
        QVariantList resultado;
        for (const QString &campo : campos.split(QLatin1Char(';'))) {
            if (campo.isEmpty())
                break;
            QString valor;
            // The code read from the record is the key for the lookup in OPERARIO. If the column
            // or the operator is missing, the list is empty and the value becomes an empty text.
            if (PseudoCampos.split(QLatin1Char(';')).contains(campo)) {
                const QVariant *codigo = columna(campo.mid(6));
                const QVariant nombre = codigo ? MirarRegistroSinTabla(QStringLiteral("OPERARIO"),
                                                                       VariantATexto(*codigo), QStringLiteral("Nombre"))
                                               : QVariant();
                valor = nombre.toList().value(0).toString();
            } else if (const QVariant *leido = columna(campo)) {
                valor = VariantATexto(*leido);
            }
            // A value is added even for an unknown field, so results keep the positions of the
            // requested names.
            resultado << valor;
        }
        // A record that exists must not look like a missing one. If Campos names nothing, as with
        // ";", the answer is a list with one empty text.
        return resultado.isEmpty() ? QVariant(QVariantList{QString()}) : QVariant(resultado);
    } catch (const std::exception &) {
        return {};
    }
}

// Copies who did, approved and registered a document, with the dates, to another document. A
// source without a record, or one that cannot be read, leaves nothing to copy and gives true. Only
// a failed write gives false, after a warning.
bool TModuloDatos::AsignaResponsabilidadDocumental(const QString &NombreTablaOrigen, const QString &ClaveTablaOrigen,
                                                   const QString &NombreTablaDestino, const QString &ClaveTablaDestino)
{
    const QString origen = NombreTablaOriginal(NombreTablaOrigen);
    const QString destino = NombreTablaOriginal(NombreTablaDestino);
    const auto respdoc = TablaTemporal({}, NombreTablaReal(QStringLiteral("RESPDOC")));
    QVariantList valores;
    try {
        if (!respdoc || !SituarResponsabilidad(*respdoc, origen, ClaveTablaOrigen))
            return true;
        // The values are taken out before the same table object moves to the destination row,
        // where the source fields can no longer be read.
        for (const QString &campo : CamposCopiados)
            valores << respdoc->FieldByName(campo)->Value();
    } catch (const std::exception &) {
        return true;
    }
    try {
        // A destination that already has a record is overwritten; otherwise a new row is added.
        if (SituarResponsabilidad(*respdoc, destino, ClaveTablaDestino))
            respdoc->Edit();
        else
            respdoc->Append();
        // The key is written in both cases. A row found under the shortened key, such as "12" for
        // "12|", is thereby saved under the whole one.
        respdoc->FieldByName(QStringLiteral("NombreTabla"))->SetAsString(destino);
        respdoc->FieldByName(QStringLiteral("ClaveTabla"))->SetAsString(ClaveTablaDestino);
        for (int i = 0; i < CamposCopiados.size(); ++i)
            respdoc->FieldByName(CamposCopiados[i])->SetValue(valores[i]);
        respdoc->Post();
        return true;
    } catch (const std::exception &) {
        try {
            respdoc->Cancel();
        } catch (const std::exception &) {
        }
        MensajeAviso(QStringLiteral("¡Error grabando el registro de responsabilidad!"));
        return false;
    }
}

// Processes are allowed unless the user's setting names them, so an absent setting restricts
// nothing. An empty process is allowed without reading it.
bool TModuloDatos::EsProcesoAutorizado(const QString &CodUsuario, const QString &IdProceso)
{
    if (IdProceso.isEmpty())
        return true;
    return !LeerConfiguracionUsuario(CodUsuario, QStringLiteral("ProcesosNoAutorizados"), {}).contains(IdProceso);
}

// A configurator user passes before the list is read. For others the setting lists the tables that
// are closed, by original name, so the name is converted before comparing.
bool TModuloDatos::EsTablaAccesible(const QString &CodUsuario, const QString &NombreTabla)
{
    if (EsUsuarioConfigurador(CodUsuario, QStringLiteral("Silencio")))
        return true;
    return !EnLista(LeerConfiguracionUsuario(CodUsuario, QStringLiteral("TablasNoAccesibles"), {}),
                    NombreTablaOriginal(NombreTabla));
}

// Unlike the two rights above, this list names those who may enter. It is stored with the query
// itself, in the Instrucciones of its FILTRO row. A query with no row, no instructions or an empty
// list is open to all users.
bool TModuloDatos::EsConsultaSQLAutorizada(const QString &Descripcion, const QString &CodUsuario)
{
    if (EsUsuarioConfigurador(CodUsuario, QStringLiteral("Silencio")))
        return true;
    QString instrucciones;
    try {
        const QVariantMap filtro = bd::Fila(QStringLiteral("SELECT Instrucciones FROM FILTRO   WHERE NombreTabla = "
                                                           "'SQL'    AND Descripcion = ?"),
                                            {Descripcion}, *Enlace(ConexionDatabase));
        if (!filtro.isEmpty())
            instrucciones = VariantATexto(filtro.value(QStringLiteral("Instrucciones")));
    } catch (const std::exception &) {
        // A missing table holds no restriction.
    }
    const QString autorizados = ValorParametro(QStringLiteral("UsuariosAutorizados"), instrucciones);
    if (autorizados.trimmed().isEmpty())
        return true;
    // The list holds profile codes, so the user's code is turned into that of the profile before
    // comparing.
    return EnLista(autorizados, GetCodigoUsuarioPerfil(CodUsuario));
}

} // namespace qvn
