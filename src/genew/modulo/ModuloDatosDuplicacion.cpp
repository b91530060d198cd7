// Adding a row as a copy of another, repeating one field of another row,
// copying a whole document under new key values and deleting the rows that
// any table's row has attached.
#include "ModuloDatos.h"

#include "CamposRegistro.h"

#include <genew/core/SentenciasBD.h>
#include <genew/core/ServicioSQL.h>
#include <genew/core/TablasTemporales.h>
#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/FuncionesValores.h>
#include <genew/data/Mensajes.h>
#include <genew/data/ParametrosAplicacion.h>
#include <genew/db/QVNConexiones.h>
#include <genew/db/QVNDatabase.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <platform/data/DatabaseError.h>
#include <platform/data/Field.h>
#include <platform/sql/SqlEngine.h>

#include <QRegularExpression>
#include <optional>

namespace qvn {

namespace {

// Marker a caller or user gives to ask for an empty key value. A plain empty text is refused by
// AvisoValorClave, so NuevosValoresClave lets this marker pass that check and only then turns it
// into an empty string.
const QString ValorEnBlanco = QStringLiteral("$ValorEnBlanco$");

// Finds the row of a key text in a table open on its primary key, for keys
// of 1 to Maximo fields.
bool SituarEnClave(TQVNTable &Tabla, const QString &Posicion, int Maximo)
{
    const int n = Tabla.IndexFieldCount();
    // The callers set the upper limit: 6 key fields when a whole row is duplicated, 5 when a
    // single field is. A table outside the range counts as not found.
    if (n < 1 || n > Maximo)
        return false;
    const QStringList partes = Posicion.split(QLatin1Char(';'));
    QVariantList clave;
    // The position text holds the key values separated by semicolons, in index order. For a
    // two-field index "A;7" searches for A and 7; "A" alone searches for A and an empty text,
    // because value(i) returns an empty string past the end, and surplus parts are ignored.
    for (int i = 0; i < n; ++i)
        clave << partes.value(i);
    return Tabla.FindKey(clave);
}

// The value of a field copied to another row: exact, whatever its type.
void CopiarValor(const TField *Origen, TField *Destino)
{
    // A field missing on either side, or one that is read-only, is skipped silently, so callers
    // can pass the result of FindField without testing it.
    if (!Origen || !Destino || Destino->ReadOnly())
        return;
    try {
        Destino->SetValue(Origen->Value());
    } catch (const std::exception &) {
        // A field that cannot take the value is left as it is.
    }
}

// A table or column name taken from a statement may go into another only as a plain identifier.
bool EsIdentificador(const QString &Nombre)
{
    // Each part between dots must start with a letter or underscore, so "dbo.CLIENTES" passes
    // while "A B", "1A", "[A]" and an empty name do not. Being static, the pattern is built once.
    static const QRegularExpression patron(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*(\\.[A-Za-z_][A-Za-z0-9_]*)*$"));
    return patron.match(Nombre).hasMatch();
}

// Gives a caught exception the same "Error: " prefix as the fixed messages of DuplicarDocumento,
// so a caller can recognise both kinds of failure alike.
QString TextoError(const std::exception &e)
{
    return QStringLiteral("Error: ") + QString::fromUtf8(e.what());
}

// The checks of a new key value, in order; the warning of the first that fails.
QString AvisoValorClave(const TField *Campo, const QString &Valor)
{
    const bool pequeno = Campo->DataType() == TFieldType::ftSmallint;
    const bool entero = Campo->DataType() == TFieldType::ftInteger;
    bool ok = false;
    // The conversion leaves ok false for text that is not a number or does not fit in 64 bits. The
    // range checks below therefore test ok before they trust numero.
    const qlonglong numero = Valor.trimmed().toLongLong(&ok);
    // A value one past the range reads as out of range; longer ones as too many digits.
    if (pequeno && Valor.size() > 4 && !(ok && numero == 10000))
        return QStringLiteral("¡El valor introducido es demasiado grande (el máximo es de 4 dígitos)!");
    // In an ftInteger field "1000000000" has ten characters but falls through to the range message
    // below, while "1000000001" stops here. Fields that are neither ftSmallint nor ftInteger are
    // checked only for being empty.
    if (entero && Valor.size() > 9 && !(ok && numero == 1000000000))
        return QStringLiteral("¡El valor introducido es demasiado grande (el máximo es de 9 dígitos)!");
    // This comes before the range checks because an empty text also fails the conversion and would
    // otherwise get the range message.
    if (Valor.isEmpty())
        return QStringLiteral("¡Debe introducir algún valor!");
    if (pequeno && (!ok || numero < 1 || numero > 9999))
        return QStringLiteral("¡ El valor debe estar entre 1 y 9999 !");
    if (entero && (!ok || numero < 1 || numero > 999999999))
        return QStringLiteral("¡ El valor debe estar entre 1 y 999999999 !");
    // An empty result means the value is accepted; NuevosValoresClave tests for exactly that.
    return {};
}

// The new key values of a document: given, or asked with the proposal.
// Nothing when a value was refused (its warning shown).
std::optional<QStringList> NuevosValoresClave(const QList<TField *> &Claves,
                                              const std::optional<QString> &ValorPorDefecto,
                                              const std::function<QString(int)> &Propuesta)
{
    QStringList valores;
    // Given values arrive in one text separated by semicolons, in key field order: "A;25" supplies
    // A for the first field and 25 for the second.
    const QStringList dados = ValorPorDefecto ? ValorPorDefecto->split(QLatin1Char(';')) : QStringList();
    for (int i = 0; i < Claves.size(); ++i) {
        QString valor;
        if (ValorPorDefecto) {
            // A part that was not given reads as empty and is then refused below, so a short list
            // cancels the copy instead of storing an incomplete key.
            valor = dados.value(i);
        } else {
            // The proposal is worked out separately for each key field and handed to the prompt in
            // valor, which is also where the answer is read from afterwards.
            valor = Propuesta(i);
            MensajePedirTexto(QStringLiteral("Introduzca el nuevo ") + AbreviarTexto(Claves[i]->FieldName(), 1) +
                                  QLatin1Char(':'),
                              valor);
        }
        // The first refused value ends the whole request. DuplicarDocumento calls this before it
        // opens its transaction, so nothing has been written by then.
        if (const QString aviso = AvisoValorClave(Claves[i], valor); !aviso.isEmpty()) {
            MensajeAviso(aviso);
            return std::nullopt;
        }
        valores << (valor == ValorEnBlanco ? QString() : valor);
    }
    return valores;
}

// Returns the leading fields of the dataset, fewer than n if it has fewer. Callers treat these as
// the key, so the key fields have to come first in field order. The pointers belong to the dataset
// and show whatever row it is on.
QList<TField *> PrimerosCampos(TDataSet *Tabla, int n)
{
    QList<TField *> campos;
    for (int i = 0; i < n && i < Tabla->FieldCount(); ++i)
        campos << Tabla->Fields(i);
    return campos;
}

// Builds the key text with a bar between values and none at the end: A and 7 give "A|7". Callers
// that need a closing bar add it themselves.
QString TextoClave(const QList<TField *> &Campos)
{
    QStringList partes;
    for (const TField *campo : Campos)
        partes << TextoCampoRegistro(campo);
    return partes.join(QLatin1Char('|'));
}

// Re-enables a dataset's display however the copy of its rows ends.
struct TControlesCongelados
{
    // The dataset must not be null, since both constructor and destructor use it unchecked.
    // Callers skip null line tables before creating one of these.
    explicit TControlesCongelados(TDataSet *d) : DataSet(d) { DataSet->DisableControls(); }
    ~TControlesCongelados() { DataSet->EnableControls(); }
    TDataSet *DataSet;
};

} // namespace

// ---- adding with duplication ----

void TModuloDatos::AgregarConDuplicacion(TQVNTable *Tabla, const QString &PosicionRegistroDuplicacion)
{
    if (!Tabla)
        return;
    try {
        // The source row is looked up in a separate temporary table on the same data, so Tabla
        // stays on the row being filled in. This method neither appends nor posts; both are left
        // to the caller.
        const auto origen = TablaTemporal(Tabla->DatabaseName(), Tabla->TableName());
        if (!origen || !SituarEnClave(*origen, PosicionRegistroDuplicacion, 6))
            return;
        const QStringList claves = origen->CamposIndice();
        for (int i = 0; i < origen->FieldCount(); ++i) {
            const TField *campo = origen->Fields(i);
            // Key fields are left out so that the new row keeps its own key instead of taking that
            // of the row it copies.
            if (claves.contains(campo->FieldName(), Qt::CaseInsensitive))
                continue;
            TField *destino = Tabla->FindField(campo->FieldName());
            if (!destino)
                continue;
            try {
                AsignarTextoCampoRegistro(destino, TextoCampoRegistro(campo));
            } catch (const std::exception &) {
                // A field that cannot be set keeps its default.
            }
        }
    } catch (const std::exception &) {
    }
}

void TModuloDatos::AgregarConDuplicacion(TQVNQuery *Tabla, const QString &PosicionRegistroDuplicacion)
{
    if (!Tabla)
        return;
    try {
        const QString tabla = TablaDeSentencia(Tabla->SQL());
        // The name is about to be joined into a SELECT as plain text, where it cannot be bound as
        // a parameter, so anything but a plain identifier ends the method with no change.
        if (!EsIdentificador(tabla))
            return;
        const QStringList claves = NombreCamposIndice(tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        const QStringList columnas = NombreCamposTabla(tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
        if (claves.isEmpty() || columnas.isEmpty())
            return;
        const QStringList valores = PosicionRegistroDuplicacion.split(QLatin1Char(';'));
        QStringList condiciones;
        QVariantList parametros;
        for (int i = 0; i < claves.size(); ++i) {
            // Builds one condition per key column and binds its value: columns K1 and K2 with the
            // position "A;7" give "K1 = ? AND K2 = ?" with A and 7. A missing part is bound as an
            // empty text.
            condiciones << claves[i] + QStringLiteral(" = ?");
            parametros << valores.value(i);
        }
        // The first row, its values by column name in the statement's order.
        QList<QPair<QString, QVariant>> origen;
        bd::Recorrer(
            QStringLiteral("SELECT ") + columnas.join(QLatin1Char(',')) + QStringLiteral(" FROM ") +
                NombreTablaReal(tabla) + QStringLiteral("  WHERE ") + condiciones.join(QStringLiteral(" AND ")),
            parametros,
            [&origen](const sql::Statement &Fila) {
                // The callback can run for several rows, and only the first one fills the list. If
                // no row matches, the list stays empty and the loop below does nothing.
                if (origen.isEmpty())
                    for (int c = 0; c < Fila.ColumnCount(); ++c)
                        origen.append({Fila.Column(c).name, Fila.Value(c)});
            },
            *Enlace(ConexionDeTabla(tabla)));
        // Starting at the number of key columns skips the key, which relies on NombreCamposTabla
        // listing the key columns first. With two key columns, copying begins at index 2.
        for (int c = int(claves.size()); c < origen.size(); ++c) {
            TField *destino = Tabla->FindField(origen[c].first);
            if (!destino)
                continue;
            // Each field has its own try, so one that rejects its text does not stop the remaining
            // ones from being copied.
            try {
                destino->SetAsString(VariantATexto(origen[c].second));
            } catch (const std::exception &) {
            }
        }
    } catch (const std::exception &) {
    }
}

void TModuloDatos::DuplicarValorCampo(TQVNTable *Tabla, const QString &Campo,
                                      const QString &PosicionRegistroDuplicacion)
{
    if (!Tabla)
        return;
    try {
        const auto origen = TablaTemporal(Tabla->DatabaseName(), Tabla->TableName());
        // Unlike AgregarConDuplicacion, this copies the value itself through CopiarValor and not
        // its text form. If the row or the field is not found, the target keeps what it had.
        if (origen && SituarEnClave(*origen, PosicionRegistroDuplicacion, 5))
            CopiarValor(origen->FindField(Campo), Tabla->FindField(Campo));
    } catch (const std::exception &) {
    }
}

bool TModuloDatos::EsTablaVacia(TDataSet *Tabla)
{
    // A null dataset counts as empty, so callers need no separate test.
    return !Tabla || Tabla->IsEmpty();
}

std::function<QList<TModuloDatos::TValoresPermitidos>(TComponent *, TField *)> &TModuloDatos::LectorValoresPermitidos()
{
    // The reader is one shared function, returned by reference so that other code can install it
    // by assignment. It starts out unset, and ValidacionPickList accepts every value until it is
    // set.
    static std::function<QList<TValoresPermitidos>(TComponent *, TField *)> lector;
    return lector;
}

bool TModuloDatos::ValidacionPickList(TComponent *Sender, TField *Campo)
{
    if (!Sender || !Campo || !LectorValoresPermitidos())
        return true;
    const QString valor = Campo->DisplayText();
    const QChar q = QLatin1Char('"');
    // The shown text has to appear, with the same upper and lower case, in every list the reader
    // returns for this field. The first list without it raises one warning and ends the check; no
    // lists at all means the value is accepted.
    for (const TValoresPermitidos &permitidos : LectorValoresPermitidos()(Sender, Campo)) {
        if (permitidos.Valores.contains(valor, Qt::CaseSensitive))
            continue;
        MensajeAviso(permitidos.EsColumna
                         ? QStringLiteral("¡ El valor ") + q + valor + q + QStringLiteral(" de la columna ") + q +
                               permitidos.Titulo + q + QStringLiteral(" no es correcto !")
                         : QStringLiteral("¡El valor ") + q + valor + q + QStringLiteral(" del campo ") + q +
                               SepararPalabras(Campo->FieldName()) + q + QStringLiteral(" no es correcto!"));
        return false;
    }
    return true;
}

// ---- documents copied under a new number ----

QString TModuloDatos::DuplicarCabecerasLineas(TQVNTable *TablaCabecera, TQVNTable *TablaLineas)
{
    // A null line table is allowed here, because DuplicarDocumento skips null entries and then
    // copies only the header.
    return DuplicarCabecerasLineasX(TablaCabecera, QList<TQVNTable *>{TablaLineas});
}

QString TModuloDatos::DuplicarCabecerasLineas(TQVNTable *TablaCabecera, TQVNTable *TablaLineas,
                                              const QString &ValorPorDefecto)
{
    return DuplicarCabecerasLineasX(TablaCabecera, QList<TQVNTable *>{TablaLineas}, ValorPorDefecto);
}

QString TModuloDatos::DuplicarCabecerasLineasX(TQVNTable *TablaCabecera, const QList<TQVNTable *> &TablaLineas)
{
    // Passing nullopt makes NuevosValoresClave ask the user for each key value, with a proposal.
    return DuplicarDocumento(TablaCabecera, TablaLineas, std::nullopt);
}

QString TModuloDatos::DuplicarCabecerasLineasX(TQVNTable *TablaCabecera, const QList<TQVNTable *> &TablaLineas,
                                               const QString &ValorPorDefecto)
{
    // Any text passed here counts as given, even an empty one, so the user is not asked; an empty
    // text is refused with a warning and the result is "Cancelada".
    return DuplicarDocumento(TablaCabecera, TablaLineas, ValorPorDefecto);
}

QString TModuloDatos::DuplicarCabecerasLineas(TQVNQuery *TablaCabecera, TQVNQuery *TablaLineas)
{
    return DuplicarCabecerasLineasX(TablaCabecera, QList<TQVNQuery *>{TablaLineas});
}

QString TModuloDatos::DuplicarCabecerasLineas(TQVNQuery *TablaCabecera, TQVNQuery *TablaLineas,
                                              const QString &ValorPorDefecto)
{
    return DuplicarCabecerasLineasX(TablaCabecera, QList<TQVNQuery *>{TablaLineas}, ValorPorDefecto);
}

QString TModuloDatos::DuplicarCabecerasLineasX(TQVNQuery *TablaCabecera, const QList<TQVNQuery *> &TablaLineas)
{
    return DuplicarDocumento(TablaCabecera, TablaLineas, std::nullopt);
}

QString TModuloDatos::DuplicarCabecerasLineasX(TQVNQuery *TablaCabecera, const QList<TQVNQuery *> &TablaLineas,
                                               const QString &ValorPorDefecto)
{
    return DuplicarDocumento(TablaCabecera, TablaLineas, ValorPorDefecto);
}

// Copies the current row of Origen into a new row of Destino, the first
// fields taking the new key values; a failed post is cancelled and raised.
void TModuloDatos::InsertarCopia(const TDataSet &Origen, TQVNTable &Destino, const QStringList &NuevaClave)
{
    // The new row is opened before any value is set, and from here it must end in Post or Cancel.
    // Otherwise Destino would be left in the middle of an insert when the next line is copied into
    // it.
    Destino.Append();
    try {
        for (int i = 0; i < Origen.FieldCount(); ++i) {
            const TField *campo = Origen.Fields(i);
            if (campo->Calculated())
                continue;
            TField *destino = Destino.FindField(campo->FieldName());
            if (!destino)
                continue;
            // The key is chosen by position in Origen, not by name: with two new values, fields 0
            // and 1 take them and the rest are copied. Lines follow the same rule, so their
            // leading fields must be the header's key.
            if (i < NuevaClave.size())
                AsignarTextoCampoRegistro(destino, NuevaClave[i]);
            else
                CopiarValor(campo, destino);
        }
        Destino.Post();
    } catch (...) {
        Destino.Cancel();
        // Raising the error again lets DuplicarDocumento leave without committing and return its
        // text to the caller.
        throw;
    }
}

QString TModuloDatos::DuplicarDocumento(TQVNTable *Cabecera, const QList<TQVNTable *> &Lineas,
                                        const std::optional<QString> &ValorPorDefecto)
{
    if (!Cabecera || !Cabecera->Active() || Cabecera->IsEmpty())
        return QStringLiteral("Error: no hay documento que duplicar");
    const QList<TField *> claves = PrimerosCampos(Cabecera, Cabecera->IndexFieldCount());
    if (claves.isEmpty())
        return QStringLiteral("Error: la tabla no tiene clave");
    const auto nuevos = NuevosValoresClave(claves, ValorPorDefecto, [&](int i) {
        // When the counter gives 0, the proposal falls back to the current value of that key
        // field, which the user can then edit.
        const int contador = ContadorLinea(Cabecera, 1);
        return contador == 0 ? claves[i]->AsString() : QString::number(contador);
    });
    if (!nuevos)
        return QStringLiteral("Cancelada");
    // The old key is kept as text now, because the fields in claves follow the header's current
    // row and that moves to the new document at the end.
    const QString claveAnterior = TextoClave(claves);
    const QString nombreCabecera = Cabecera->TableName();
    // Header, lines and responsibility records are written under one transaction. Only Finalizar
    // below completes it; every earlier return leaves without reaching that call.
    TTransaccion transaccion(Cabecera->Database());
    if (!transaccion.Iniciada())
        return QStringLiteral("Error: no ha sido posible iniciar la transacción");
    try {
        const auto destino = TablaTemporal(Cabecera->DatabaseName(), nombreCabecera);
        if (!destino)
            return QStringLiteral("Error: no ha sido posible abrir la tabla ") + nombreCabecera;
        InsertarCopia(*Cabecera, *destino, *nuevos);
        // The new key is read back from the row just stored, so it has the same text form as the
        // old key, which was also taken from fields.
        const QString claveNueva = TextoClave(PrimerosCampos(destino.get(), int(claves.size())));
        const bool responsabilidad = ParametrosAplicacion.ResponsabilidadDocumentalActivada;
        if (responsabilidad &&
            !AsignaResponsabilidadDocumental(nombreCabecera, claveAnterior, nombreCabecera, claveNueva))
            return QStringLiteral("Error: ¡Error grabando el registro de responsabilidad!");
        for (TQVNTable *lineas : Lineas) {
            if (!lineas)
                continue;
            TControlesCongelados congelados(lineas);
            const auto copia = TablaTemporal(lineas->DatabaseName(), lineas->TableName());
            if (!copia) {
                MensajeAviso(QStringLiteral("¡El registro está bloqueado por otro usuario!"));
                return QStringLiteral("Error: ¡El registro está bloqueado por otro usuario!");
            }
            // The rows are listed first: the copies must not join the walk.
            QList<QByteArray> filas;
            for (lineas->First(); !lineas->Eof(); lineas->Next())
                filas << lineas->GetBookmark();
            // Each bookmark brings the source back to its row before copying. The walk is over by
            // now, so rows added through copia cannot extend it, even though both work on the same
            // table.
            for (const QByteArray &fila : std::as_const(filas)) {
                lineas->GotoBookmark(fila);
                InsertarCopia(*lineas, *copia, *nuevos);
                // The line number (the field after the header's key) enters both keys.
                const QString linea = TextoCampoRegistro(lineas->Fields(int(claves.size())));
                if (responsabilidad &&
                    !AsignaResponsabilidadDocumental(
                        lineas->TableName(), claveAnterior + QLatin1Char('|') + linea + QLatin1Char('|'),
                        lineas->TableName(), claveNueva + QLatin1Char('|') + linea + QLatin1Char('|')))
                    return QStringLiteral("Error: ¡Error grabando el registro de responsabilidad!");
            }
        }
        if (!transaccion.Finalizar())
            return QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
    } catch (const std::exception &e) {
        return TextoError(e);
    }
    // This has its own try because the copy is already committed: a failure to refresh must not be
    // reported as a failed duplication.
    try {
        Cabecera->Refresh();
        QVariantList clave;
        for (const QString &valor : *nuevos)
            clave << valor;
        // Moves the header to the new document before the lines are refreshed, so the user ends up
        // on the copy and not on the original.
        Cabecera->FindKey(clave);
        for (TQVNTable *lineas : Lineas)
            if (lineas)
                RefrescarTabla(lineas);
    } catch (const std::exception &) {
        // The copy is stored; only the display could not follow it.
    }
    // An empty text means success. The other results are "Cancelada" or a text starting with
    // "Error: ".
    return {};
}

QString TModuloDatos::DuplicarDocumento(TQVNQuery *Cabecera, const QList<TQVNQuery *> &Lineas,
                                        const std::optional<QString> &ValorPorDefecto)
{
    if (!Cabecera || !Cabecera->Active() || Cabecera->IsEmpty())
        return QStringLiteral("Error: no hay documento que duplicar");
    const QString tabla = TablaDeSentencia(Cabecera->SQL());
    if (!EsIdentificador(tabla))
        return QStringLiteral("Error: tabla no válida ") + tabla;
    // A query has no index of its own, so the number of key fields comes from the table named in
    // its statement. The query must therefore select those key columns first.
    const QList<TField *> claves = PrimerosCampos(Cabecera, NumeroCamposIndice(tabla));
    if (claves.isEmpty())
        return QStringLiteral("Error: la tabla no tiene clave");
    const auto nuevos =
        NuevosValoresClave(claves, ValorPorDefecto, [&](int) { return QString::number(ContadorLinea(tabla, 1)); });
    if (!nuevos)
        return QStringLiteral("Cancelada");
    const QString claveAnterior = TextoClave(claves) + QLatin1Char('|');
    // The new key is built from the accepted values, because the INSERT leaves no row open to read
    // back. Here both header keys end in a bar, so A and 7 give "A|7|", and a line only adds its
    // number and another bar.
    const QString claveNueva = nuevos->join(QLatin1Char('|')) + QLatin1Char('|');
    TTransaccion transaccion(ConexionServicio(ConexionDatabase));
    if (!transaccion.Iniciada())
        return QStringLiteral("Error: no ha sido posible iniciar la transacción");
    const bool responsabilidad = ParametrosAplicacion.ResponsabilidadDocumentalActivada;
    try {
        InsertarFilaConsulta(*Cabecera, tabla, *nuevos);
        if (responsabilidad && !AsignaResponsabilidadDocumental(tabla, claveAnterior, tabla, claveNueva))
            return QStringLiteral("Error: ¡Error grabando el registro de responsabilidad!");
        for (TQVNQuery *lineas : Lineas) {
            if (!lineas)
                continue;
            const QString tablaLineas = TablaDeSentencia(lineas->SQL());
            if (!EsIdentificador(tablaLineas))
                return QStringLiteral("Error: tabla no válida ") + tablaLineas;
            TControlesCongelados congelados(lineas);
            // The rows can be copied during the walk, with no list of bookmarks, because
            // InsertarFilaConsulta writes by a separate INSERT and adds nothing to this dataset.
            for (lineas->First(); !lineas->Eof(); lineas->Next()) {
                InsertarFilaConsulta(*lineas, tablaLineas, *nuevos);
                const QString linea = TextoCampoRegistro(lineas->Fields(int(claves.size()))) + QLatin1Char('|');
                if (responsabilidad && !AsignaResponsabilidadDocumental(tablaLineas, claveAnterior + linea, tablaLineas,
                                                                        claveNueva + linea))
                    return QStringLiteral("Error: ¡Error grabando el registro de responsabilidad!");
            }
        }
        if (!transaccion.Finalizar())
            return QStringLiteral("Error: ¡ La transacción no ha sido completada !. Inténtelo de nuevo.");
    } catch (const std::exception &e) {
        return TextoError(e);
    }
    // The queries are not reopened or moved here, so a caller that wants to show the new document
    // has to do that itself.
    return {};
}

// One INSERT of the query's current row into its table, the first fields
// taking the new key values; every value is bound.
void TModuloDatos::InsertarFilaConsulta(const TDataSet &Consulta, const QString &Tabla, const QStringList &NuevaClave)
{
    const QStringList columnas = NombreCamposTabla(Tabla).split(QLatin1Char(';'), Qt::SkipEmptyParts);
    QStringList nombres, marcas;
    QVariantList valores;
    for (int i = 0; i < Consulta.FieldCount(); ++i) {
        const TField *campo = Consulta.Fields(i);
        // Fields that are not columns of the target table, such as those a join brings in, are
        // dropped, because the INSERT would fail on them.
        if (campo->Calculated() || !columnas.contains(campo->FieldName(), Qt::CaseInsensitive))
            continue;
        nombres << QLatin1Char('[') + campo->FieldName() + QLatin1Char(']');
        marcas << QStringLiteral("?");
        // Names, marks and values grow together, which keeps each "?" matched to its column. For
        // fields K1, K2 and Texto with the new key A and 9, the columns [K1], [K2], [Texto] get A,
        // 9 and the current Texto.
        valores << (i < NuevaClave.size() ? QVariant(NuevaClave[i]) : campo->Value());
    }
    // Without this check, a query that shares no column with the table would produce an INSERT
    // with an empty column list.
    if (nombres.isEmpty())
        DatabaseError(QStringLiteral("La tabla ") + Tabla + QStringLiteral(" no tiene columnas que copiar"));
    bd::Ejecutar(QStringLiteral("INSERT INTO ") + NombreTablaReal(Tabla) + QStringLiteral(" (") +
                     nombres.join(QStringLiteral(", ")) + QStringLiteral(")   VALUES (") +
                     marcas.join(QStringLiteral(", ")) + QStringLiteral(")"),
                 valores, *Enlace(ConexionDeTabla(Tabla)));
}

// ---- rows attached to a row of any table ----

QString TModuloDatos::ClaveDocumento(const TQVNTable *Tabla)
{
    // Joins the leading fields, as many as the index has, with bars and no closing one.
    // EliminarRegistrosAsociados uses the result to find the attached rows, so its form has to
    // match the stored keys.
    QStringList partes;
    for (int i = 0; i < Tabla->IndexFieldCount() && i < Tabla->FieldCount(); ++i)
        partes << TextoCampoRegistro(Tabla->Fields(i));
    return partes.join(QLatin1Char('|'));
}

QList<QPair<QString, QString>> TModuloDatos::SentenciasRegistrosAsociados(const QString &NombreTabla,
                                                                          const QString &Clave)
{
    // Table name and key go into the statements as quoted text, not as bound parameters, so any
    // statement added here must use t and k and not the raw values.
    const QString t = Entrecomillar(NombreTabla);
    const QString k = Entrecomillar(Clave);
    // Each pair holds the label shown in a warning and its DELETE. RESPDOC is matched with and
    // without a closing bar, "A|7" or "A|7|", since DuplicarDocumento passes header keys in both
    // forms. RELACION is matched on both sides, as the row may be either end of a relation.
    return {
        {QStringLiteral("Responsabilidad Documental"),
         QStringLiteral("DELETE FROM RESPDOC   WHERE NombreTabla=") + t + QStringLiteral("    AND ((ClaveTabla = ") +
             k + QStringLiteral(") ") + QStringLiteral("      OR (ClaveTabla = ") +
             Entrecomillar(Clave + QLatin1Char('|')) + QStringLiteral(")) ")},
        {QStringLiteral("Documentación Electrónica"),
         QStringLiteral("DELETE FROM DOCUTRON   WHERE NombreTabla=") + t + QStringLiteral("  AND ClaveTabla=") + k},
        {QStringLiteral("BLOB"),
         QStringLiteral("DELETE FROM BLOBTAB   WHERE NombreTabla=") + t + QStringLiteral("  AND ClaveTabla=") + k},
        {QStringLiteral("G.A. de Tablas"),
         QStringLiteral("DELETE FROM GRANTAB   WHERE NombreTabla=") + t + QStringLiteral("  AND ClaveTabla=") + k},
        {QStringLiteral("Contactos"),
         QStringLiteral("DELETE FROM CONTACTO   WHERE NombreTabla=") + t + QStringLiteral("  AND CodigoTabla=") + k},
        {QStringLiteral("Relación"), QStringLiteral("DELETE FROM RELACION   WHERE (NombreTablaA=") + t +
                                         QStringLiteral("  AND ClaveTablaA=") + k + QStringLiteral(") OR ") +
                                         QStringLiteral("      (NombreTablaB=") + t +
                                         QStringLiteral("       AND ClaveTablaB=") + k + QStringLiteral(")")},
        {QStringLiteral("datos extra"), QStringLiteral("DELETE FROM EXTRADATA   WHERE FKeyNombreTabla=") + t +
                                            QStringLiteral("  AND FKeyClaveRegistro=") + k},
    };
}

bool TModuloDatos::EliminarRegistrosAsociados(TQVNTable *Tabla)
{
    if (!Tabla)
        return false;
    const QString tabla = NombreTablaOriginal(Tabla->TableName());
    // The key is read from the current row, so Tabla must still be on the row whose attachments
    // are to go.
    const QString clave = ClaveDocumento(Tabla);
    TTransaccion transaccion(ConexionServicio(ConexionDatabase));
    if (!transaccion.Iniciada())
        return false;
    bool correcto = true;
    for (const auto &[que, sentencia] : SentenciasRegistrosAsociados(tabla, clave)) {
        const QString resultado = EjecutarSentenciaSQL(sentencia, ConexionDatabase, QStringLiteral("Silenciosa"));
        // Failure is recognised by the text "Error." with a full stop, not the "Error: " that the
        // duplication methods return. The loop goes on after a failure, so the user gets a warning
        // for each kind of record that could not be deleted.
        if (!resultado.startsWith(QLatin1String("Error.")))
            continue;
        correcto = false;
        MensajeAviso(QStringLiteral("El registro de ") + que + QStringLiteral(" asociado a la tabla ") + tabla +
                     QStringLiteral(" con clave ") + clave + QStringLiteral(" no ha sido eliminado.") +
                     QStringLiteral(" Motivo: ") + resultado);
    }
    // One failure undoes all the deletions, so the row keeps either all of its attached records or
    // none. The result is true only if the final commit succeeds as well.
    if (!correcto) {
        transaccion.Deshacer();
        return false;
    }
    return transaccion.Finalizar();
}

} // namespace qvn
