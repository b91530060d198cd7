// Documents to delimited text files and back, and datasets to a spreadsheet.
// A text file line holds the values of one row, each followed by the field
// separator; a header row has "0" after its key values where a line row has
// its line number, so the import tells them apart.
#include "ModuloDatos.h"

#include "CamposRegistro.h"

#include <genew/core/Transacciones.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/data/TraduccionExcepciones.h>
#include <genew/db/QVNComponents.h>
#include <genew/db/QVNExportacion.h>
#include <genew/db/QVNQuery.h>
#include <genew/db/QVNTable.h>
#include <genew/db/SuiteCOM.h>
#include <platform/data/DataSet.h>
#include <platform/data/Field.h>
#include <platform/os/TextEncoding.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/ScopeGuard.h>
#include <platform/rtl/Textos.h>

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QSaveFile>
#include <optional>

namespace qvn {

namespace {

const QString AvisoTablaInactiva = QStringLiteral("¡La tabla o consulta debe estar activada previamente!");
const QString PreguntaFormatoCampos = QStringLiteral("¿Desea incluir la definición del formato de los campos?");
// Start of the optional names line for header rows. ExportarRegistros writes it and
// ImportarRegistros looks for it, so with a changed text the name lines of existing files would be
// read as data rows.
const QString CamposCabecera = QStringLiteral("CamposCabecera=");
const QString CamposLinea = QStringLiteral("CamposLinea=");
// Limit on the rows kept in ListaErrores. The closing text about too many errors is added above
// 999 entries: 1000 failures give 1001 entries, and 5000 stop at 1001 plus that text.
constexpr int MaxErroresImportacion = 1001;

// A value of the file refused by the import itself, with its reason.
class EImportacion : public Exception
{
public:
    using Exception::Exception;
};

// Searches for the option anywhere in the text, minding case, and not as a whole item of the comma
// list, so a new option must not contain the name of another.
bool Tiene(const QString &Opciones, const char *Opcion)
{
    return Opciones.contains(QLatin1String(Opcion));
}

// The hourglass while the module works (only where there is a screen).
class TCursorEspera
{
public:
    // The cast gives null without an application object or with a console one. The result is kept,
    // so the destructor restores a cursor exactly when this constructor set one.
    TCursorEspera() : activo_(qobject_cast<QGuiApplication *>(QCoreApplication::instance()) != nullptr)
    {
        if (activo_)
            QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~TCursorEspera()
    {
        if (activo_)
            QGuiApplication::restoreOverrideCursor();
    }
    // Qt stacks override cursors; a copy would take off one more than was put on.
    TCursorEspera(const TCursorEspera &) = delete;
    TCursorEspera &operator=(const TCursorEspera &) = delete;

private:
    bool activo_;
};

// Campo closes each value of a line; Salto stands inside a value where the data had a line break.
struct TSeparadores
{
    QString Campo;
    QString Salto;
};

// "|" and "·" with "ConDelimitadorStd" or "SinDialogo", otherwise the general
// parameters; the export's own "SeparadorASCII=" and "SeparadorCRLF=" win.
TSeparadores Separadores(TModuloDatos &Modulo, const QString &Opciones, bool Exportacion)
{
    TSeparadores s{QStringLiteral("|"), QStringLiteral("·")};
    // A general parameter that is set gives just its first character, and an empty one leaves the
    // default.
    if (!Tiene(Opciones, "ConDelimitadorStd") && !Tiene(Opciones, "SinDialogo")) {
        const QString campo = Modulo.CampoParamGenerales(QStringLiteral("CaracterSeparadorASCII"));
        const QString salto = Modulo.CampoParamGenerales(QStringLiteral("CaracterSeparadorCRLF"));
        if (!campo.isEmpty())
            s.Campo = campo.left(1);
        if (!salto.isEmpty())
            s.Salto = salto.left(1);
    }
    if (!Exportacion)
        return s;
    // Takes the text from the option's name to the next comma:
    // "SinDialogo,SeparadorASCII=PuntoyComa,Silenciosa" gives "PuntoyComa", which becomes ";". A
    // comma cannot be asked for this way, since "SeparadorASCII=," gives an empty value and the
    // earlier separator stays.
    auto opcion = [&](const QString &Nombre) -> std::optional<QString> {
        const int inicio = Opciones.indexOf(Nombre);
        if (inicio < 0)
            return std::nullopt;
        return Opciones.mid(inicio + Nombre.size()).section(QLatin1Char(','), 0, 0);
    };
    if (auto campo = opcion(QStringLiteral("SeparadorASCII=")); campo && !campo->isEmpty())
        s.Campo = *campo == u"PuntoyComa" ? QStringLiteral(";") : *campo;
    if (auto salto = opcion(QStringLiteral("SeparadorCRLF=")); salto && !salto->isEmpty())
        s.Salto = *salto == u"CRLF" ? CRLF : *salto;
    return s;
}

// Number of index fields of a table, 0 for a query or another dataset. The export and the import
// take the first n fields by position as the key, so a table's key fields have to come first in
// its field order.
int CamposClave(TDataSet *DataSet)
{
    const auto *tabla = dynamic_cast<const TQVNTable *>(DataSet);
    return tabla ? tabla->IndexFieldCount() : 0;
}

// The key text of a file line: entries 0 .. n-1 joined by "/" (entry 0 alone without key fields).
QString ClaveEntradas(const QStringList &Entradas, int n)
{
    return n == 0 ? Entradas.value(0) : QStringList(Entradas.mid(0, n)).join(QLatin1Char('/'));
}

QString TextoValor(const TField *Campo)
{
    // Time fields get a fixed HH:mm:ss text instead of what AsString gives, and a null one becomes
    // an empty value.
    if (EsCampoHoraRegistro(Campo))
        return Campo->IsNull() ? QString() : Campo->AsDateTime().time().toString(QStringLiteral("HH:mm:ss"));
    return Campo->AsString();
}

// Windows-1252 bytes of the text; false (with the character) when one has no byte there.
bool CodificarWindows1252(const QString &Texto, QByteArray &Bytes, QString &Faltante)
{
    // Goes by code points, so a character made of a surrogate pair is reported whole and not as
    // two halves.
    for (const char32_t c : Texto.toUcs4()) {
        const char b = EncodeWindows1252(c);
        // The encoder answers '?' for a character it has no byte for, so a '?' is a failure unless
        // the text itself has one there. Bytes may already hold the characters before it.
        if (b == '?' && c != U'?') {
            Faltante = QString::fromUcs4(&c, 1);
            return false;
        }
        Bytes.append(b);
    }
    return true;
}

// The current row of a dataset, put back when the work ends.
class TPosicionGuardada
{
public:
    // A TQVNTable gives its bookmark as a byte array, other datasets as a TBookmark; tabla_ tells
    // the destructor which one was taken. With a null dataset the object does nothing.
    explicit TPosicionGuardada(TDataSet *DataSet) : dataSet_(DataSet), tabla_(dynamic_cast<TQVNTable *>(DataSet))
    {
        if (!dataSet_)
            return;
        dataSet_->DisableControls();
        if (tabla_)
            marcaTabla_ = tabla_->GetBookmark();
        else
            marca_ = dataSet_->GetBookmark();
    }
    ~TPosicionGuardada()
    {
        if (!dataSet_)
            return;
        // Destructors are noexcept by default, so an exception leaving here would end the program.
        // Catching it also lets EnableControls run and balance the DisableControls of the
        // constructor.
        try {
            if (tabla_ && !marcaTabla_.isEmpty())
                tabla_->GotoBookmark(marcaTabla_);
            else if (!tabla_ && dataSet_->BookmarkValid(marca_))
                dataSet_->GotoBookmark(marca_);
        } catch (const std::exception &) {
            // The row is gone: the dataset stays where the work left it.
        }
        dataSet_->EnableControls();
    }
    TPosicionGuardada(const TPosicionGuardada &) = delete;
    TPosicionGuardada &operator=(const TPosicionGuardada &) = delete;

private:
    TDataSet *dataSet_;
    TQVNTable *tabla_;
    QByteArray marcaTabla_;
    TBookmark marca_ = 0;
};

TQVNDatabase *BaseDeDatos(TDataSet *DataSet)
{
    if (auto *tabla = dynamic_cast<TQVNTable *>(DataSet))
        return tabla->Database();
    if (auto *consulta = dynamic_cast<TQVNQuery *>(DataSet))
        return consulta->Database();
    return nullptr;
}

void Grabar(TDataSet *DataSet)
{
    // Called through its own type, so the Post that TQVNTable declares is the one that runs,
    // whether or not it overrides the one of TDataSet.
    if (auto *tabla = dynamic_cast<TQVNTable *>(DataSet))
        tabla->Post();
    else
        DataSet->Post();
}

// Assigns a value of the file (empty leaves a non-text field empty). A value
// the field would keep cut, or cannot read, is refused with the reason.
void AsignarValor(TField *Campo, const QString &Valor)
{
    const TFieldType tipo = Campo->DataType();
    const bool textoLimitado =
        tipo == TFieldType::ftString || tipo == TFieldType::ftWideString || tipo == TFieldType::ftFixedChar;
    // A size of 0 sets no limit. A text of 12 characters for a field of 10 is refused with both
    // figures in the message, instead of being stored cut.
    if (textoLimitado && Campo->Size() > 0 && Valor.size() > Campo->Size())
        throw EImportacion(QStringLiteral("El valor del campo ") + Campo->FieldName() + QStringLiteral(" tiene ") +
                           QString::number(Valor.size()) + QStringLiteral(" caracteres y el campo admite ") +
                           QString::number(Campo->Size()) + QLatin1Char('.'));
    try {
        // An empty value clears a number or a date to null, while in a text field it goes through
        // the normal assignment.
        if (Valor.isEmpty() && !Campo->IsText())
            Campo->Clear();
        else
            AsignarTextoCampoRegistro(Campo, Valor);
    } catch (const EConvertError &) {
        // Replaces the conversion error with a text that names the field and quotes the value.
        // Other exceptions go on to the caller unchanged.
        throw EImportacion(QStringLiteral("El valor \"") + Valor + QStringLiteral("\" no es válido para el campo ") +
                           Campo->FieldName() + QLatin1Char('.'));
    }
}

// Why a row was not imported, in Spanish: the import's own reasons as they
// stand, the framework's texts as the program's handler shows them.
QString MotivoImportacion(const std::exception &Error)
{
    if (const auto *propio = dynamic_cast<const EImportacion *>(&Error))
        return propio->Message();
    const QString texto = TextoExcepcion(Error);
    const TTraduccionExcepcion traduccion = TraducirExcepcion(texto);
    // A text that the translation marks as one to ignore is still returned, because
    // ImportarRegistros takes an empty reason to mean that the row was saved.
    return traduccion.Severidad == u"IGNORAR" ? texto : traduccion.Texto;
}

// Accepts null, so the result of FindField can be passed straight in. A read-only or calculated
// field is skipped, yet its value still takes up a place in the line.
bool Asignable(const TField *Campo)
{
    return Campo && !Campo->ReadOnly() && Campo->FieldKind() == TFieldKind::fkData;
}

// A text file line being written: each value followed by the separator, line
// breaks inside values as the marker. A value holding the separator, or a
// character without a Windows-1252 byte, is refused with the reason.
class TLineaExportacion
{
public:
    explicit TLineaExportacion(const TSeparadores &Separadores) : s_(Separadores) {}
    // Adds one value, or returns false with the reason and leaves the line as it was. Values added
    // before stay in it, so after a failure the same line must not go on to serve another row.
    bool Agregar(const QString &Valor, QString &Motivo)
    {
        QString valor = Valor;
        // CR LF has to go first: "a\r\nb" becomes "a·b", while replacing the single characters
        // first would give "a··b".
        valor.replace(CRLF, s_.Salto).replace(QLatin1Char('\n'), s_.Salto).replace(QLatin1Char('\r'), s_.Salto);
        // Tested after the markers are in, so a marker that holds the separator is caught too. The
        // import would split such a value in two and shift the ones after it.
        if (valor.contains(s_.Campo)) {
            Motivo = QStringLiteral("contiene el separador de campos \"") + s_.Campo + QLatin1Char('"');
            return false;
        }
        QString faltante;
        QByteArray bytes;
        // The separator is encoded together with the value, so one without a Windows-1252 byte is
        // refused at the first value.
        if (!CodificarWindows1252(valor + s_.Campo, bytes, faltante)) {
            Motivo = QStringLiteral("contiene el carácter \"") + faltante +
                     QStringLiteral("\", que no existe en el juego de caracteres del fichero (Windows-1252)");
            return false;
        }
        linea_ += bytes;
        return true;
    }
    // The line without stray CR and LF (a marker that is itself a line break is dropped too).
    QByteArray Terminar()
    {
        // Takes the text out and leaves linea_ empty, ready for the next row.
        QByteArray linea = std::exchange(linea_, {});
        linea.replace('\r', QByteArray()).replace('\n', QByteArray());
        return linea + "\r\n";
    }

private:
    TSeparadores s_;
    QByteArray linea_;
};

} // namespace

// One set of dialogue functions for the whole program, handed out by reference so that it can be
// filled in. An empty Guardar or Abrir counts as a cancelled dialogue.
TModuloDatos::TDialogosArchivo &TModuloDatos::DialogosArchivo()
{
    static TDialogosArchivo dialogos;
    return dialogos;
}

// Writes the name lines if wanted, then each header row followed by its lines. The first value
// that cannot be written sets fallo, which ends both loops and discards the file, so the result is
// the whole export or nothing.
void TModuloDatos::ExportarRegistros(TDataSet *DataSetCab, TDataSet *DataSetLin, const QString &NombreFicheroPorDefecto,
                                     const QString &Opciones)
{
    if (!DataSetCab || !DataSetCab->Active()) {
        MensajeAviso(AvisoTablaInactiva);
        return;
    }
    // An inactive lines dataset counts as none: the header rows go out alone and without the "0"
    // mark.
    if (DataSetLin && !DataSetLin->Active())
        DataSetLin = nullptr;
    const bool sinDialogo = Tiene(Opciones, "SinDialogo");
    QString fichero = NombreFicheroPorDefecto;
    if (!sinDialogo) {
        const auto &guardar = DialogosArchivo().Guardar;
        fichero = guardar ? guardar(QStringLiteral("Introducir el Nombre del Fichero de Texto"),
                                    QStringLiteral("Archivos de Texto (*.TXT)|*.TXT|Todos los Archivos (*.*)|*.*"),
                                    NombreFicheroPorDefecto)
                          : QString();
        if (fichero.isEmpty())
            return;
    }
    // Written beside and renamed at the end: a stopped export leaves no half file.
    QSaveFile salida(fichero);
    if (!salida.open(QIODevice::WriteOnly)) {
        MensajeAviso(QStringLiteral("¡Imposible crear el fichero ASCII!. Motivo: ") + salida.errorString());
        return;
    }
    const TSeparadores separadores = Separadores(*this, Opciones, true);
    TCursorEspera espera;
    // Names are written for "ConFormatoCampos" or when the user answers SI. "SinDialogo" and
    // "SinFormatoCampos" leave out the question, and then there are no names unless
    // "ConFormatoCampos" is present.
    bool nombres = Tiene(Opciones, "ConFormatoCampos");
    if (!nombres && !sinDialogo && !Tiene(Opciones, "SinFormatoCampos")) {
        QString respuesta;
        MensajeConfirmacion(PreguntaFormatoCampos, QStringLiteral("NO"), respuesta);
        nombres = respuesta == u"SI";
    }
    const int n = CamposClave(DataSetCab);
    TLineaExportacion linea(separadores);
    QString fallo;
    // A row's values (or names), with "0" after the header's key when lines follow.
    auto escribirFila = [&](TDataSet *DataSet, bool ConMarca, bool Nombres) {
        // The mark goes before field n: with n = 2 and four fields the row is k1|k2|0|c|d|. The
        // loop takes one step more than there are fields, so a row made up of key fields alone
        // gets its mark at the end.
        const auto marca = [&](int i) { return ConMarca && i == std::min(n, DataSet->FieldCount()); };
        for (int i = 0; i <= DataSet->FieldCount(); ++i) {
            QString motivo;
            if (marca(i))
                linea.Agregar(QStringLiteral("0"), motivo);
            if (i == DataSet->FieldCount())
                break;
            TField *campo = DataSet->Fields(i);
            if (!linea.Agregar(Nombres ? campo->FieldName() : TextoValor(campo), motivo)) {
                QStringList clave;
                // The message identifies a header by its key, or by its first field when there are
                // no key fields. A line row adds one field more, its line number.
                for (int k = 0; k < std::max(n, 1) + (DataSet == DataSetCab ? 0 : 1) && k < DataSet->FieldCount(); ++k)
                    clave.append(TextoValor(DataSet->Fields(k)));
                fallo = QStringLiteral("¡Imposible exportar el registro ") + clave.join(QLatin1Char('/')) +
                        QStringLiteral("!. El campo ") + campo->FieldName() + QLatin1Char(' ') + motivo +
                        QStringLiteral(". No se ha grabado el fichero.");
                return false;
            }
        }
        salida.write(linea.Terminar());
        return true;
    };
    if (nombres) {
        salida.write(CamposCabecera.toLatin1());
        // The "0" goes into the header's names as well, so names and values stay at the same
        // positions.
        if (escribirFila(DataSetCab, DataSetLin != nullptr, true) && DataSetLin) {
            salida.write(CamposLinea.toLatin1());
            escribirFila(DataSetLin, false, true);
        }
    }
    TPosicionGuardada posicion(DataSetCab);
    for (PrimerRegistro(DataSetCab); fallo.isEmpty() && !FinRegistros(DataSetCab); SiguienteRegistro(DataSetCab)) {
        if (!escribirFila(DataSetCab, DataSetLin != nullptr, false) || !DataSetLin)
            continue;
        // The lines are walked again for each header, and nothing in this loop selects them.
        // DataSetLin must already follow the header row, or lines of other documents would be
        // written under it.
        for (PrimerRegistro(DataSetLin); !FinRegistros(DataSetLin); SiguienteRegistro(DataSetLin))
            if (!escribirFila(DataSetLin, false, false))
                break;
    }
    if (!fallo.isEmpty()) {
        // After cancelWriting, a file that already had this name stays as it was.
        salida.cancelWriting();
        MensajeAviso(fallo);
        return;
    }
    // QSaveFile remembers a failed write and makes commit return false, so the write calls above
    // need no check of their own.
    if (!salida.commit())
        MensajeAviso(QStringLiteral("¡Imposible crear el fichero ASCII!. Motivo: ") + salida.errorString());
}

// Returns the file name once the lines have been gone through, even if rows were refused or the
// user stopped, and an empty text when the import did not begin. A header and the lines after it
// share one transaction. Refused rows are listed in ListaErrores, and the first of them brings up
// the question whether to go on.
QString TModuloDatos::ImportarRegistros(TDataSet *DataSetCab, TDataSet *DataSetLin,
                                        const QString &NombreFicheroPorDefecto, const QString &Opciones)
{
    if (!DataSetCab || !DataSetCab->Active()) {
        MensajeAviso(AvisoTablaInactiva);
        return {};
    }
    const bool sinDialogo = Tiene(Opciones, "SinDialogo");
    const bool nuevo = Tiene(Opciones, "Nuevo");
    const TSeparadores separadores = Separadores(*this, Opciones, false);
    if (!sinDialogo) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("¿Realmente desea importar registros desde un fichero de texto (ASCII)?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta != u"SI")
            return {};
    }
    QString fichero = NombreFicheroPorDefecto;
    if (!sinDialogo) {
        const auto &abrir = DialogosArchivo().Abrir;
        fichero = abrir ? abrir(QString(), QString(), NombreFicheroPorDefecto) : QString();
        if (fichero.isEmpty())
            return {};
    }
    QFile entrada(fichero);
    if (!entrada.open(QIODevice::ReadOnly)) {
        MensajeAviso(QStringLiteral("¡ El fichero ASCII origen no está preparado !"));
        return {};
    }
    const QStringList lineas = LineasDeTexto(DecodeUtf8OrWindows1252(entrada.readAll()));
    entrada.close();
    if (lineas.isEmpty())
        return {};
    TCursorEspera espera;

    // The entries of a file line; the separator that ends its last value adds none.
    auto entradas = [&](const QString &Linea) {
        QStringList partes = Linea.split(separadores.Campo);
        // "A|B|" splits into "A", "B" and an empty part that is not a value. A line without the
        // final separator keeps its parts and is refused further down.
        if (Linea.endsWith(separadores.Campo))
            partes.removeLast();
        return partes;
    };
    QStringList nombresCab, nombresLin;
    if (lineas[0].contains(CamposCabecera))
        nombresCab = entradas(QString(lineas[0]).remove(CamposCabecera));
    if (lineas.size() > 1 && lineas[1].contains(CamposLinea))
        nombresLin = entradas(QString(lineas[1]).remove(CamposLinea));
    // First data line: 0 without names, 1 after the header's names, 2 when the lines' names follow
    // and DataSetLin takes part.
    int primera = nombresCab.isEmpty() ? 0 : 1;
    if (!nombresLin.isEmpty() && DataSetLin)
        primera = 2;
    // A name the table lacks would drop its values on every row: the file is refused whole.
    auto desconocido = [](TDataSet *DataSet, const QStringList &Nombres) {
        // "0" is the header mark inside the names line, not a field.
        for (const QString &nombre : Nombres)
            if (nombre != u"0" && !DataSet->FindField(nombre))
                return nombre;
        return QString();
    };
    QString nombreDesconocido = desconocido(DataSetCab, nombresCab);
    if (nombreDesconocido.isEmpty() && DataSetLin)
        nombreDesconocido = desconocido(DataSetLin, nombresLin);
    if (!nombreDesconocido.isEmpty()) {
        MensajeAviso(QStringLiteral("¡Imposible importar el fichero!. El campo ") + nombreDesconocido +
                     QStringLiteral(" de su línea de nombres no existe. No se ha importado ningún registro."));
        return {};
    }

    const bool filtrada = DataSetCab->Filtered();
    // Set back after the loop. The returns for a cancelled dialogue or a bad file come before this
    // point, so none of them leaves the filter off.
    DataSetCab->SetFiltered(false);
    const int n = CamposClave(DataSetCab);
    ListaErrores.clear();
    bool preguntado = false;
    bool detenida = false;
    // Starts as true so that line rows at the top of a file, with no header before them, are
    // tried.
    bool cabeceraGrabada = true;
    std::optional<TTransaccion> documento;
    // Closes the open document, if there is one. It leaves documento empty, so a further call does
    // nothing, as happens after the user stops the import.
    auto terminarDocumento = [&] {
        if (documento)
            documento->Finalizar();
        documento.reset();
    };

    for (int numero = primera; numero < lineas.size() && !detenida; ++numero) {
        QStringList valores = entradas(lineas[numero]);
        // Trimming comes before the markers turn back into line breaks; in the other order a value
        // such as "·a" would lose its first break.
        for (QString &valor : valores)
            valor = valor.trimmed().replace(separadores.Salto, CRLF);
        const QString clave = ClaveEntradas(valores, n);
        // With n = 1, "A1|0|Juan|" is a header and "A1|3|Tornillo|" a line. Without DataSetLin
        // each row counts as a header.
        const bool esLinea = DataSetLin && valores.value(n) != u"0";
        TDataSet *destino = esLinea ? DataSetLin : DataSetCab;
        const QStringList &nombres = esLinea ? nombresLin : nombresCab;
        // The names line already includes its own "0". Without names, a header row has one value
        // more than the table has fields when lines take part.
        const qsizetype esperadas =
            !nombres.isEmpty() ? nombres.size() : destino->FieldCount() + (!esLinea && DataSetLin ? 1 : 0);
        // A header closes the document before it and opens its own. A line joins the open
        // document, or starts a transaction on its own database if there is none.
        if (!esLinea) {
            terminarDocumento();
            documento.emplace(BaseDeDatos(DataSetCab));
        } else if (!documento) {
            documento.emplace(BaseDeDatos(DataSetLin));
        }

        QString motivo;
        if (!lineas[numero].endsWith(separadores.Campo)) {
            motivo = QStringLiteral("La línea no termina en el separador de campos \"") + separadores.Campo +
                     QStringLiteral("\": su último valor puede estar cortado.");
        } else if (valores.size() != esperadas) {
            // The exact count also keeps the indexes into valores used below within range.
            motivo = QStringLiteral("La línea tiene ") + QString::number(valores.size()) +
                     QStringLiteral(" valores y se esperaban ") + QString::number(esperadas) + QLatin1Char('.');
        } else if (esLinea && !cabeceraGrabada) {
            // Without this test, the lines of a refused header would be stored with no header of
            // their own.
            motivo = QStringLiteral("No se ha grabado su cabecera.");
        } else {
            try {
                destino->Insert();
                if (!nombres.isEmpty()) {
                    // Values are matched by name, so the file's columns may be in another order
                    // than the table's fields. Asignable passes over the header's "0", which finds
                    // no field.
                    for (int i = 0; i < nombres.size(); ++i)
                        if (TField *campo = destino->FindField(nombres[i]); Asignable(campo))
                            AsignarValor(campo, valores[i]);
                } else if (esLinea || !DataSetLin) {
                    // Line rows carry no mark, so value i belongs to field i. "Nuevo" leaves out
                    // the key and the line number: with n = 2, assignment starts at index 3.
                    for (int i = esLinea && nuevo ? n + 1 : 0; i < destino->FieldCount(); ++i)
                        if (TField *campo = destino->Fields(i); Asignable(campo))
                            AsignarValor(campo, valores[i]);
                } else {
                    // The "0" sits at index n, so later fields take their value from one place
                    // further on: with n = 2, field 1 takes value 1 and field 2 takes value 3.
                    for (int i = nuevo ? n : 0; i < destino->FieldCount(); ++i)
                        if (TField *campo = destino->Fields(i); Asignable(campo))
                            AsignarValor(campo, valores[i < n ? i : i + 1]);
                }
                Grabar(destino);
            } catch (const std::exception &error) {
                motivo = MotivoImportacion(error);
                // Drops the half-filled row, so the next line of the file starts from a clean
                // Insert.
                if (destino->State() == TDataSetState::dsInsert || destino->State() == TDataSetState::dsEdit)
                    destino->Cancel();
            }
        }
        if (!esLinea)
            cabeceraGrabada = motivo.isEmpty();
        if (motivo.isEmpty())
            continue;

        const QString registro = esLinea ? clave + QLatin1Char('/') + valores.value(n) : clave;
        // numero counts from 0, so 1 is added to show the position among the lines read, name
        // lines included.
        if (ListaErrores.size() < MaxErroresImportacion)
            ListaErrores.append(QString::number(numero + 1) + QStringLiteral(" - ") +
                                (esLinea ? QStringLiteral("Error grabando el registro/línea ")
                                         : QStringLiteral("Error grabando el registro ")) +
                                registro + QStringLiteral(". Motivo: ") + motivo);
        if (!preguntado) {
            preguntado = true;
            QString respuesta;
            MensajeConfirmacion(esLinea
                                    ? QStringLiteral("¡Imposible grabar el registro/línea ") + registro +
                                          QStringLiteral("!. ¿Desea continuar?. (Motivo: ") + motivo + QLatin1Char(')')
                                    : QStringLiteral("¡Imposible grabar el registro ") + registro +
                                          QStringLiteral("!. ¿Desea continuar?.") + CRLF + QStringLiteral("(Motivo: ") +
                                          motivo + QLatin1Char(')'),
                                QStringLiteral("NO"), respuesta);
            // Here an answer other than NO goes on, while the question before the import needs SI.
            // Stopping undoes the current document; those finished earlier are not touched.
            if (respuesta == u"NO") {
                detenida = true;
                if (documento)
                    documento->Deshacer();
                documento.reset();
            }
        }
    }
    // The last document has no header after it to close it.
    terminarDocumento();
    DataSetCab->SetFiltered(filtrada);
    if (!ListaErrores.isEmpty()) {
        if (ListaErrores.size() > 999)
            ListaErrores.append(QStringLiteral("¡Hay demasiados errores!"));
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("Se han producido incidencias en el proceso. ¿Desea ver los detalles?"),
                            QStringLiteral("NO"), respuesta);
        if (respuesta == u"SI" && Ganchos().VisualizarDetalle)
            Ganchos().VisualizarDetalle(QStringLiteral("Incidencias producidas en la importación"),
                                        ListaErrores.join(CRLF));
    }
    ListaErrores.clear();
    return fichero;
}

void TModuloDatos::ExportarRegistrosAExcel(TDataSet *DataSetCab, TDataSet *DataSetLin, const QString &NombreFichero,
                                           const QString &Opciones)
{
    const bool sinDialogo = Tiene(Opciones, "SinDialogo");
    if (DataSetLin && !DataSetLin->Active())
        DataSetLin = nullptr;
    if (!DataSetCab || !DataSetCab->Active()) {
        if (!sinDialogo)
            MensajeAviso(AvisoTablaInactiva);
        return;
    }
    QString fichero = NombreFichero;
    if (!sinDialogo) {
        const auto &guardar = DialogosArchivo().Guardar;
        fichero = guardar
                      ? guardar(GetMsgIdioma(QStringLiteral("Introducir el Nombre del Fichero de Excel")),
                                GetMsgIdioma(QStringLiteral("Archivos Excel (*.xlsx)|*.XLSX|Todos los Archivos (*.*)")),
                                NombreFichero + QStringLiteral(".xlsx"))
                      : QString();
        if (fichero.isEmpty())
            return;
    }
    // Needs some text before the first dot of the file name. An empty NombreFichero, offered by
    // the dialogue as ".xlsx", or a path ending in a slash stops here.
    if (QFileInfo(fichero).fileName().section(QLatin1Char('.'), 0, 0).isEmpty())
        return;
    if (!fichero.contains(QLatin1String(".xlsx"), Qt::CaseInsensitive))
        fichero += QStringLiteral(".xlsx");
    // Comes after the extension is added, so the name tested is the one to be written.
    if (QFileInfo::exists(fichero) && !sinDialogo) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("El archivo ya existe. ¿Desea remplazarlo?"), QStringLiteral("NO"),
                            respuesta);
        if (respuesta == u"NO")
            return;
    }

    // Declared outside the block because its count of shortened texts is read afterwards. The
    // block itself ends the hourglass and the progress message before the closing questions.
    bcExcel excel;
    QString error;
    bool grabado = false;
    {
        TCursorEspera espera;
        bool titulos = true;
        if (!sinDialogo && !Tiene(Opciones, "SinFormatoCampos")) {
            QString respuesta;
            MensajeConfirmacion(PreguntaFormatoCampos, QStringLiteral("NO"), respuesta);
            titulos = respuesta != u"NO";
        }
        const bool progreso = !Tiene(Opciones, "Silenciosa");
        const QString tituloProgreso = QStringLiteral("Exportar a Excel");
        if (progreso)
            MensajeProgreso(QStringLiteral("ON"), tituloProgreso, QStringLiteral("Procesando..."));
        auto cerrarProgreso = OnScopeExit([&] {
            if (progreso)
                MensajeProgreso(QStringLiteral("OFF"), tituloProgreso, {});
        });
        // Columns are kept by name: moving a table may read it again and make its fields anew.
        auto columnas = [](TDataSet *DataSet) {
            QStringList campos;
            for (int i = 0; i < DataSet->FieldCount(); ++i)
                if (TField *campo = DataSet->Fields(i); campo->Tag() != 999 && CampoExportableExcel(campo))
                    campos.append(campo->FieldName());
            return campos;
        };
        // Finds the fields again from their names. The pointers serve for the current row and must
        // not be kept across a move of the dataset.
        const auto campos = [](TDataSet *DataSet, const QStringList &Nombres) {
            QList<TField *> leidos;
            for (const QString &nombre : Nombres)
                leidos.append(DataSet->FieldByName(nombre));
            return leidos;
        };
        const QStringList camposCab = columnas(DataSetCab);
        const QStringList camposLin = DataSetLin ? columnas(DataSetLin) : QStringList();
        grabado = excel.CrearDocumentoMasivo(fichero, error);
        if (grabado) {
            // The xlsx format places the column widths before the rows, so this part has to be
            // closed before IniciarDatosHoja.
            excel.IniciarDatosColumnas();
            const QList<TField *> anchos = campos(DataSetCab, camposCab);
            // Widths are set just for a sheet without lines; with them, one column mixes values of
            // headers and lines.
            for (int i = 0; !DataSetLin && i < anchos.size(); ++i) {
                const TField *campo = anchos[i];
                int ancho = 0;
                switch (campo->DataType()) {
                case TFieldType::ftFloat:
                case TFieldType::ftCurrency:
                case TFieldType::ftBCD:
                case TFieldType::ftFMTBcd:
                    ancho = 15;
                    break;
                case TFieldType::ftDateTime:
                case TFieldType::ftInteger:
                case TFieldType::ftSmallint:
                    ancho = 10;
                    break;
                case TFieldType::ftString:
                    // Excel accepts columns up to 255 wide; a longer field leaves ancho at 0, and
                    // no width is set.
                    ancho = campo->Size() <= 255 ? campo->Size() : 0;
                    break;
                case TFieldType::ftMemo:
                    ancho = 40;
                    break;
                default:
                    break;
                }
                if (ancho > 0)
                    excel.AsignarAnchoColumnaMasivo(i + 1, ancho);
            }
            excel.CerrarDatosColumnas();
            excel.IniciarDatosHoja();
            // Shared by both lambdas, which raise it before use, so titles and values are numbered
            // from 1 in one run.
            int fila = 0;
            auto filaTitulos = [&](const QStringList &Campos) {
                excel.IniciarFilaMasivo(++fila);
                for (int i = 0; i < Campos.size(); ++i)
                    excel.AsignarValorCeldaStringMasivo(fila, i + 1, GetMsgIdioma(SepararPalabras(Campos[i])));
                excel.CerrarFilaMasivo();
            };
            auto filaValores = [&](TDataSet *DataSet, const QStringList &Campos) {
                excel.IniciarFilaMasivo(++fila);
                const QList<TField *> leidos = campos(DataSet, Campos);
                for (int i = 0; i < leidos.size(); ++i)
                    AsignarCeldaExcel(excel, fila, i + 1, leidos[i]);
                excel.CerrarFilaMasivo();
            };
            TPosicionGuardada posicion(DataSetCab);
            if (titulos && !DataSetLin)
                filaTitulos(camposCab);
            const QString total = QString::number(DataSetCab->RecordCount());
            int k = 0;
            for (PrimerRegistro(DataSetCab); !FinRegistros(DataSetCab); SiguienteRegistro(DataSetCab)) {
                if (progreso)
                    MensajeProgreso({}, tituloProgreso,
                                    QStringLiteral("Exportando ") + QString::number(++k) + QStringLiteral(" de ") +
                                        total);
                // With lines, the titles come again for each document: a header with two lines
                // takes five rows, namely titles, header, titles and two lines.
                if (titulos && DataSetLin)
                    filaTitulos(camposCab);
                filaValores(DataSetCab, camposCab);
                if (!DataSetLin)
                    continue;
                if (titulos)
                    filaTitulos(camposLin);
                for (PrimerRegistro(DataSetLin); !FinRegistros(DataSetLin); SiguienteRegistro(DataSetLin))
                    filaValores(DataSetLin, camposLin);
            }
            excel.CerrarDatosHoja();
            // Closing can fail too, so its result replaces that of the creation and decides which
            // message follows.
            grabado = excel.CerrarDocumentoMasivo(error);
        }
    }
    if (!grabado) {
        if (!sinDialogo)
            MensajeAviso(QStringLiteral("¡No ha sido posible grabar el archivo!. Motivo: ") + error);
        return;
    }
    if (sinDialogo)
        return;
    if (excel.TextosRecortados() > 0)
        MensajeAviso(bcExcel::AvisoTextosRecortados);
    QString respuesta;
    MensajeConfirmacion(GetMsgIdioma(QStringLiteral("El resultado ha sido guardado en $Fichero"),
                                     QStringLiteral("Fichero=") + fichero) +
                            QStringLiteral(". ¿Desea abrir el archivo y visualizar su contenido?"),
                        QStringLiteral("NO"), respuesta);
    if (respuesta != u"SI")
        return;
    const auto &abrir = DialogosArchivo().AbrirConAplicacion;
    if (!abrir || !abrir(fichero))
        MensajeAviso(QStringLiteral("¡Imposible ejecutar la aplicación!"));
}

} // namespace qvn
