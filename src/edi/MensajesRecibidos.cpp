// The inbound message store (DELINS, LDELINS): the syntax of a file, the
// import driver, the duplicate message numbers, the header and line writers
// and the moving of processed files.
#include "LecturaMensajesEDI.h"
#include "MapeoEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Funciones.h>
#include <genew/data/Mensajes.h>
#include <genew/modulo/ModuloDatos.h>
#include <platform/rtl/Exceptions.h>
#include <platform/sql/SqlEngine.h>
#include <warehouse/MDAlmacen.h>

#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

namespace qvn {

namespace {

// Tries of a line number taken as the highest plus one, another workstation
// storing the same message at the same time.
constexpr int IntentosLineaDELINS = 5;

} // namespace

// Resets what belongs to a single article's delivery, so that values of the previous article are
// not carried over. The message data, the article codes, the order and the price stay as they
// were. The delivery date starts at the header's, which then serves an article that brings no date
// of its own.
void EmpezarArticuloEDI(TLineaMensajeEDI &Linea, TDateTime FechaEntregaCabecera)
{
    Linea.Cantidad = 0;
    Linea.FechaEntrega = FechaEntregaCabecera;
    Linea.SituacionPrograma.clear();
    Linea.TipoEntrega.clear();
    Linea.UltimoAlbaran = 0;
    Linea.CantidadUltimoAlbaran = 0;
    Linea.FechaUltimoAlbaran = 0;
}

// An empty text becomes an invalid QVariant, which InsertarFilaEDI reads as "leave this column
// out". An empty string stored instead would override the column's default.
QVariant TextoOVacio(const QString &Texto)
{
    return Texto.isEmpty() ? QVariant() : QVariant(Texto);
}

// The date counterpart of TextoOVacio: an empty date gives an invalid QVariant and its column is
// left out of the insert.
QVariant FechaOVacia(TDateTime Fecha)
{
    return Fecha.IsEmpty() ? QVariant() : QVariant(Fecha.ToQDateTime());
}

// Surrounding blanks are accepted, so " 120 " gives 120, while an empty code or one like "12A"
// throws EConvertError. The text in the error is the code as received, blanks included. Inside
// TLecturaMensajesEDI::Leer the exception ends the reading and becomes the notice shown to the
// user.
int ClienteMensajeEDI(const QString &CodigoCliente)
{
    bool ok = false;
    const int codigo = CodigoCliente.trimmed().toInt(&ok);
    if (!ok)
        throw EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(CodigoCliente));
    return codigo;
}

// Returns true only when the header was missing and this call tried to write it, so the caller can
// add data that goes once per message. The result does not prove that the row exists:
// GrabarCabeceraDELINS turns a database error into a notice and returns normally.
bool CabeceraDELINSSiFalta(TMDOdette &Modulo, const TLineaMensajeEDI &Linea, const QString &Tipo)
{
    if (bd::Valor(QStringLiteral("SELECT COUNT(*) FROM DELINS WHERE NumeroMensaje = ?"), {Linea.NumeroMensaje}).toInt())
        return false;
    Modulo.GrabarCabeceraDELINS(Linea.NumeroMensaje, Linea.CodigoCliente, Linea.FechaMensaje, Tipo);
    return true;
}

// The discharge point may match either the address code or its PuntoOperacional. When several
// shipping addresses match, the lowest CodigoDireccion wins, which keeps the choice the same from
// one line to the next. A customer code that is not a number throws before the query runs.
QString DireccionEnvioDELINS(const QString &CodigoCliente, const QString &PuntoDescarga)
{
    return bd::Valor(QStringLiteral("SELECT TOP 1 CodigoDireccion FROM DIRCCION WHERE (CodigoCliente = ?) AND (Tipo = "
                                    "'Envio') AND ((CodigoDireccion = ?) OR (PuntoOperacional = ?)) "
                                    "ORDER BY CodigoDireccion"),
                     {ClienteMensajeEDI(CodigoCliente), PuntoDescarga, PuntoDescarga}, bd::SiHayTabla())
        .toString();
}

// Turns the code of the message into the text stored in LDELINS. A code outside 3, 4 and 5 gives
// an empty text, and GrabarLineaDELINS then leaves TipoEntrega out of the insert.
QString TipoEntregaEDI(const QString &Codigo)
{
    if (Codigo == u"3")
        return QStringLiteral("3 - Atrasado");
    if (Codigo == u"4")
        return QStringLiteral("4 - Entrega Urgente");
    if (Codigo == u"5")
        return QStringLiteral("5 - Cancelar Pedido Previo");
    return {};
}

// Works as TipoEntregaEDI does, for codes 1 to 4. An unknown code gives an empty text, so
// SituacionPrograma keeps its column default.
QString SituacionProgramaEDI(const QString &Codigo)
{
    if (Codigo == u"1")
        return QStringLiteral("1 - En Firme");
    if (Codigo == u"2")
        return QStringLiteral("2 - Convenido en Stock");
    if (Codigo == u"3")
        return QStringLiteral("3 - Convenido en Material");
    if (Codigo == u"4")
        return QStringLiteral("4 - Prevision");
    return {};
}

TLecturaMensajesEDI::TLecturaMensajesEDI(TMDOdette &Modulo, const QString &Titulo,
                                         const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                                         const QString &CodigoCliente)
    : modulo_(Modulo), configuracion_(CodigoConfiguracionEDI), archivo_(NombreFicheroMensaje), cliente_(CodigoCliente)
{
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("ON"), Titulo, QStringLiteral("Generando..."));
    // A transaction is open from the start, so writes made before the first NumeroMensaje are
    // covered too. Empezar closes this one and opens another for each message.
    transaccion_.emplace();
}

TLecturaMensajesEDI::~TLecturaMensajesEDI()
{
    // Ended explicitly, before the progress window is taken down: members are otherwise destroyed
    // only after this body. A transaction still open here has not gone through Finalizar, so its
    // message was not confirmed.
    transaccion_.reset();
    if (ModuloDatos)
        ModuloDatos->MensajeProgreso(QStringLiteral("OFF"), {}, {});
}

QString TLecturaMensajesEDI::Texto() const
{
    return LeerArchivoMensajeEDI(archivo_);
}

QList<TClaveMapeo> TLecturaMensajesEDI::Mapeo() const
{
    return LeerMapeoEDI(TMDOdette::InstruccionesCFGEDI(configuracion_));
}

// The line a reader starts from. It carries only what the caller of the import knows, the file and
// the customer; the rest comes from the message.
TLineaMensajeEDI TLecturaMensajesEDI::LineaInicial() const
{
    TLineaMensajeEDI linea;
    linea.NombreFicheroMensaje = archivo_;
    linea.CodigoCliente = cliente_;
    return linea;
}

// Closes the current message. Its number enters almacenados_ only if Finalizar succeeds and at
// least one line went through Grabar, and a number already listed is not repeated. With no
// transaction open it does nothing, so a second call in a row is harmless.
void TLecturaMensajesEDI::Confirmar()
{
    if (!transaccion_)
        return;
    const bool hecho = transaccion_->Finalizar();
    transaccion_.reset();
    if (hecho && conLineas_ && !almacenados_.contains(numero_))
        almacenados_ << numero_;
    // Cleared for the next message: otherwise one without lines would be listed as stored because
    // of the lines of the one before.
    conLineas_ = false;
}

// Starts a message, and the order matters. The previous message is confirmed first, so a number
// repeated within the same file is found as already stored. The new transaction opens before the
// number is checked, so the deletion of an old message belongs to the same transaction as the
// lines that replace it.
QString TLecturaMensajesEDI::Empezar(const QString &NumeroLeido)
{
    Confirmar();
    transaccion_.emplace();
    // The number may come back with a suffix, such as "4711/01". The reader must use the returned
    // number for its lines, not the one read from the file.
    numero_ = modulo_.ComprobarNumeroMensajeOcupado(NumeroLeido);
    return numero_;
}

void TLecturaMensajesEDI::Grabar(const TLineaMensajeEDI &Linea, bool NexMart)
{
    if (NexMart)
        modulo_.GrabarLineaDELINSNexMart(Linea);
    else
        modulo_.GrabarLineaDELINS(Linea);
    // Taken from the line itself, so Confirmar lists the number under which the lines were really
    // written.
    numero_ = Linea.NumeroMensaje;
    conLineas_ = true;
}

// Handles the keys common to the message header. False means that the key is not one of these, so
// a reader can go on to try it elsewhere.
bool TLecturaMensajesEDI::ClaveCabecera(TLineaMensajeEDI &Linea, const QString &Clave, const QString &Valor)
{
    if (Clave == u"NumeroMensaje") {
        Linea.NumeroMensaje = Empezar(Valor);
        // The date of the previous message must not pass to this one. If no FechaMensaje follows,
        // the date stays empty and GrabarCabeceraDELINS throws when it has to create the header,
        // instead of storing a wrong date.
        Linea.FechaMensaje = 0;
    } else if (Clave == u"FechaMensaje") {
        Linea.FechaMensaje = FechaMensajeDeTextoEDI(Valor);
    } else if (Clave == u"FormatoMensaje") {
        Linea.FormatoMensaje = Valor;
    } else {
        return false;
    }
    return true;
}

// The same contract as ClaveCabecera, for the data of the last delivery. An UltimoAlbaran that is
// not a number becomes 0 without an error, unlike the customer code, which throws.
bool TLecturaMensajesEDI::ClaveUltimoEnvio(TLineaMensajeEDI &Linea, const QString &Clave, const QString &Valor)
{
    if (Clave == u"UltimoAlbaran")
        Linea.UltimoAlbaran = Valor.trimmed().toInt();
    else if (Clave == u"CantidadUltimoAlbaran")
        Linea.CantidadUltimoAlbaran = CantidadDeTextoEDI(Valor);
    else if (Clave == u"FechaUltimoAlbaran")
        Linea.FechaUltimoAlbaran = FechaDeTextoEDI(Valor);
    else
        return false;
    return true;
}

void TLecturaMensajesEDI::OtrosDatos(const QString &NumeroMensaje, const QString &Nombre, const QString &Valor)
{
    modulo_.AgregaOtrosDatosDELINS(NumeroMensaje, Nombre, Valor);
}

// Runs the action and turns its failure into text; an empty result means that it ended without an
// exception. Three kinds are caught separately because each offers its message in its own way. An
// exception of another type passes through to the caller.
QString ErrorDeLecturaEDI(const std::function<void()> &Accion)
{
    try {
        Accion();
    } catch (const Exception &e) {
        return e.Message();
    } catch (const sql::SqlError &e) {
        return e.text();
    } catch (const std::exception &e) {
        return QString::fromUtf8(e.what());
    }
    return {};
}

// Runs a whole import and returns the stored numbers, one per line. An error undoes nothing
// already confirmed: if a file holds messages A and B and the reading fails inside B, the notice
// is shown and A is still returned.
QString TLecturaMensajesEDI::Leer(const std::function<void()> &Lectura, const QString &AvisoSinLineas)
{
    const QString error = ErrorDeLecturaEDI([&] {
        Lectura();
        // The last message has no following Empezar to confirm it. The call is inside the guarded
        // action so that a failure while confirming is reported like a reading error.
        Confirmar();
    });
    if (!error.isEmpty()) {
        // The message being read when the error came up is dropped without Finalizar, before the
        // notice, so the transaction does not stay open while the user reads it.
        transaccion_.reset();
        MensajeAviso(error);
    } else if (almacenados_.isEmpty()) {
        MensajeAviso(AvisoSinLineas);
    }
    return almacenados_.join(QStringLiteral("\r\n"));
}

// Joins a reader method with the driver. The TLecturaMensajesEDI lives just for this call, so its
// destructor closes the progress window and any open transaction even if an exception escapes.
QString TMDOdette::LeerMensajes(const QString &Titulo, const QString &AvisoSinLineas,
                                void (TMDOdette::*Leer)(TLecturaMensajesEDI &), const QString &CodigoConfiguracionEDI,
                                const QString &NombreFicheroMensaje, const QString &CodigoCliente)
{
    TLecturaMensajesEDI lectura(*this, Titulo, CodigoConfiguracionEDI, NombreFicheroMensaje, CodigoCliente);
    return lectura.Leer([&] { (this->*Leer)(lectura); }, AvisoSinLineas);
}

// Recognises the syntax from the first three characters that start at the first ASCII letter or
// digit. Only the text before the first apostrophe is looked at, and at most 100 characters of it.
// For example, "<?xml version" skips "<" and "?" and finds "xml", while "UNB+UNOA" matches at
// once. The comparison is case-sensitive, and an empty file gives DESCONOCIDO.
QString TMDOdette::GetNormaEDIConfigClientePedidos(const QString &NombreFicheroMensaje)
{
    const QStringList lineas = LineasMensajeEDI(LeerArchivoMensajeEDI(NombreFicheroMensaje));
    const QString primera = lineas.value(0).section(u'\'', 0, 0).left(100);
    for (qsizetype i = 0; i < primera.size(); ++i) {
        const char16_t c = primera[i].unicode();
        if ((c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9')) {
            const QString tres = primera.mid(i, 3);
            if (tres == u"UNB" || tres == u"UNA" || tres == u"UNH")
                return QStringLiteral("EDIFACT");
            if (tres == u"511")
                return QStringLiteral("VDA");
            if (tres == u"xml")
                return QStringLiteral("XML");
            if (tres == u"HDR")
                return QStringLiteral("NexMart");
            if (tres == u"ISA")
                return QStringLiteral("X12");
            // Only the first letter or digit counts. Going on would find these marks in the middle
            // of ordinary text.
            break;
        }
    }
    return QStringLiteral("DESCONOCIDO");
}

// Chooses the reader by the pair of format and message type, not by either alone: EDIFACT with
// DELFOR is accepted, EDIFACT with DESADV is not. A configuration that is not found leaves both
// texts empty, matches no pair and ends in the notice. A reader for a new type has to be added to
// this chain.
QString TMDOdette::ImportarMensaje(const QString &CodigoConfiguracionEDI, const QString &NombreFicheroMensaje,
                                   const QString &CodigoCliente)
{
    const QVariantMap cfg = bd::Fila(QStringLiteral("SELECT TipoMensaje, FormatoMensaje FROM CFGEDI WHERE Codigo = ?"),
                                     {CodigoConfiguracionEDI}, bd::SiHayTabla());
    const QString tipo = cfg.value(QStringLiteral("TipoMensaje")).toString();
    const QString formato = cfg.value(QStringLiteral("FormatoMensaje")).toString();
    using TLector = QString (TMDOdette::*)(const QString &, const QString &, const QString &);
    TLector lector = nullptr;
    if (formato == u"EDIFACT" && (tipo == u"DELINS" || tipo == u"DELFOR" || tipo == u"ORDERS" || tipo == u"DELJIT"))
        lector = &TMDOdette::ImportarMensajeEDIFACT;
    else if (formato == u"XML" && tipo == u"DELFOR")
        lector = &TMDOdette::ImportarMensajeXML;
    else if (formato == u"VDA" && tipo == u"VDA 4905")
        lector = &TMDOdette::ImportarMensajeVDA;
    else if (formato == u"NexMart" && tipo == u"ORDERS")
        lector = &TMDOdette::ImportarMensajeNexMart;
    else if (formato == u"X12" && tipo == u"X12 850 PEDIDOS")
        lector = &TMDOdette::ImportarMensajeX12;
    if (!lector) {
        MensajeAviso(QStringLiteral("Configuración de mensaje con formato desconocido"));
        return {};
    }
    return (this->*lector)(CodigoConfiguracionEDI, NombreFicheroMensaje, CodigoCliente);
}

// Returns the number under which the message is to be stored, asking the user for as long as the
// candidate is taken. With "4711" stored, SI proposes "4711/01"; if that is taken too, the
// question comes again and the next SI gives "4711/02". An empty number is returned as it is,
// without a query.
QString TMDOdette::ComprobarNumeroMensajeOcupado(const QString &NumeroMensaje)
{
    QString candidato = NumeroMensaje;
    const auto ocupado = [&] {
        return bd::Valor(QStringLiteral("SELECT COUNT(*) FROM DELINS WHERE NumeroMensaje = ?"), {candidato}).toInt() >
               0;
    };
    for (int contador = 1; !candidato.isEmpty() && ocupado(); ++contador) {
        QString respuesta;
        MensajeConfirmacion(QStringLiteral("Ya existe el mensaje ") + candidato +
                                QStringLiteral(" ¿desea importar el mensaje con un numero diferente (SI) o con el "
                                               "mismo numero (NO)?"),
                            QStringLiteral("NO"), respuesta);
        // Whatever is not SI counts as NO and replaces the stored message. The one deleted is the
        // candidate named in the question, which after an earlier SI is a suffixed number and not
        // the original.
        if (respuesta != u"SI") {
            MensajeInformacion(QStringLiteral("El mensaje antiguo se borrará y se volvera a importar con el Número ") +
                               candidato);
            // The lines go before their header, so that no line is left pointing to a header
            // already deleted.
            bd::Ejecutar(QStringLiteral("DELETE FROM LDELINS WHERE NumeroMensaje = ?"), {candidato});
            bd::Ejecutar(QStringLiteral("DELETE FROM DELINS WHERE NumeroMensaje = ?"), {candidato});
            break;
        }
        // Built from the number received, not from the last candidate, so suffixes do not pile up
        // as "4711/01/02". The counter is padded to two digits.
        candidato = NumeroMensaje + u'/' + QStringLiteral("%1").arg(contador, 2, 10, QLatin1Char('0'));
        MensajeInformacion(QStringLiteral("El mensaje será importado con el Número ") + candidato);
    }
    return candidato;
}

// Bad data and a failing database are treated differently. An empty date or a customer code that
// is not a number throws and stops the reading, whereas an SqlError in the insert only gives a
// notice and the caller goes on.
void TMDOdette::GrabarCabeceraDELINS(const QString &NumeroMensaje, const QString &CodigoCliente, TDateTime FechaMensaje,
                                     const QString &TipoMensaje)
{
    if (FechaMensaje.IsEmpty())
        throw EConvertError(QStringLiteral("'' is not a valid date"));
    const int cliente = ClienteMensajeEDI(CodigoCliente);
    try {
        bd::Ejecutar(QStringLiteral("INSERT INTO DELINS (NumeroMensaje, CodigoCliente, Tipo, FechaMensaje) "
                                    "VALUES (?, ?, ?, ?)"),
                     {NumeroMensaje, cliente, TipoMensaje, FechaMensaje.ToQDateTime()});
    } catch (const sql::SqlError &) {
        MensajeAviso(QStringLiteral("Error grabando cabecera de mensaje ") + NumeroMensaje);
    }
}

// Stores one line, creating the header with the first line of a message. An article that cannot be
// found does not stop the line: the user is told and it is stored without CodigoArticulo. Database
// errors of the line itself are handled in InsertarLineaDELINS.
void TMDOdette::GrabarLineaDELINS(const TLineaMensajeEDI &Linea)
{
    const QString &numero = Linea.NumeroMensaje;
    const QString &formato = Linea.FormatoMensaje;
    const bool cerrado = formato == u"ORDERS" || formato == u"DELJIT" || formato == u"X12 850 PEDIDOS";
    // The total supplied is a datum of the message, so it is added only along with the header. The
    // value kept is therefore that of the first line.
    if (CabeceraDELINSSiFalta(*this, Linea,
                              cerrado ? QStringLiteral("Pedido Cerrado") : QStringLiteral("Pedido Abierto")))
        AgregaOtrosDatosDELINS(numero, QStringLiteral("CantidadTotalSuministrada"), Linea.CantidadTotalSuministrada);
    QString articulo;
    bool encontrado = false;
    // The EAN code has preference and the alternative code is tried only if it fails. Empty codes
    // are skipped without a search.
    for (const QString *codigo : {&Linea.CodigoEAN, &Linea.CodigoAlternativo})
        if (!encontrado && !codigo->isEmpty())
            encontrado =
                MDAlmacen->ExisteCodigoClienteArticulo(ClienteMensajeEDI(Linea.CodigoCliente), *codigo, articulo);
    if (!encontrado) {
        articulo.clear();
        MensajeAviso(QStringLiteral("No existe el código EAN ") + Linea.CodigoEAN +
                     QStringLiteral(" ó el código alternativo ") + Linea.CodigoAlternativo +
                     QStringLiteral(" en el cliente ") + Linea.CodigoCliente);
    }
    const QString direccion = DireccionEnvioDELINS(Linea.CodigoCliente, Linea.PuntoDescarga);
    // The column is 40 wide: a longer file name is cut rather than losing the line.
    QString archivo = Linea.NombreFicheroMensaje;
    // Without a separator both searches give -1, and mid(0) keeps the whole name. With
    // "C:\in\a.edi" the last one is at 5, and mid(6) leaves "a.edi".
    archivo = archivo.mid(qMax(archivo.lastIndexOf(u'\\'), archivo.lastIndexOf(u'/')) + 1).left(40);
    // Empty values are left out, so that the columns keep their defaults.
    const std::pair<const char *, QVariant> valores[] = {
        {"CodigoDireccionEnvio", TextoOVacio(direccion)},
        {"SuPedido", TextoOVacio(Linea.SuPedido)},
        {"CodigoAlternativo", TextoOVacio(Linea.CodigoAlternativo)},
        {"CodigoArticulo", TextoOVacio(articulo)},
        {"UltimoAlbaran", Linea.UltimoAlbaran},
        {"FechaUltimoAlbaran", FechaOVacia(Linea.FechaUltimoAlbaran)},
        {"CantidadUltimoAlbaran", Linea.CantidadUltimoAlbaran.ToVariant()},
        {"FechaEntrega", FechaOVacia(Linea.FechaEntrega)},
        {"Cantidad", Linea.Cantidad.ToVariant()},
        {"Precio", Linea.Precio.ToVariant()},
        {"Observaciones", TextoOVacio(archivo)},
        {"TipoEntrega", TextoOVacio(TipoEntregaEDI(Linea.TipoEntrega))},
        {"SituacionPrograma", TextoOVacio(SituacionProgramaEDI(Linea.SituacionPrograma))},
    };
    InsertarLineaDELINS(numero, valores);
}

// Columns and values are gathered in step, so the placeholders always match the data in number and
// order. The table and column names go into the statement as text and must be fixed names of the
// program; only the values travel as parameters.
void InsertarFilaEDI(const QString &Tabla, std::span<const std::pair<const char *, QVariant>> Valores)
{
    QStringList columnas;
    QVariantList datos;
    for (const auto &[columna, valor] : Valores)
        if (valor.isValid()) {
            columnas << QString::fromLatin1(columna);
            datos << valor;
        }
    bd::Ejecutar(QStringLiteral("INSERT INTO ") + Tabla + QStringLiteral(" (") + columnas.join(QStringLiteral(", ")) +
                     QStringLiteral(") VALUES (") + QStringList(columnas.size(), QStringLiteral("?")).join(u',') + u')',
                 datos);
}

// Numbers the line and inserts it, trying again if another workstation took the number in between.
// With 7 as the highest it tries 8; on a key violation it reads the maximum again, now 8, and
// tries 9. Running out of tries, or another database error, ends in a notice and not in an
// exception.
void InsertarLineaDELINS(const QString &NumeroMensaje, std::span<const std::pair<const char *, QVariant>> Valores)
{
    // Linea must stay in position 1, since the loop writes each new number there.
    QList<std::pair<const char *, QVariant>> fila{{"NumeroMensaje", NumeroMensaje}, {"Linea", 0}};
    fila.append(QList<std::pair<const char *, QVariant>>(Valores.begin(), Valores.end()));
    for (int intento = 1;; ++intento) {
        // With no lines yet MAX is null, toInt gives 0 and the first line is 1. NOLOCK reads
        // without waiting for other transactions and can see their uncommitted rows, so the key of
        // the table is what finally decides.
        const int linea =
            bd::Valor(QStringLiteral("SELECT MAX(Linea) FROM LDELINS WITH(NOLOCK) WHERE NumeroMensaje = ?"),
                      {NumeroMensaje})
                .toInt() +
            1;
        fila[1].second = linea;
        try {
            InsertarFilaEDI(QStringLiteral("LDELINS"), fila);
            return;
        } catch (const sql::SqlError &error) {
            if (error.kind() != sql::SqlError::Kind::KeyViolation || intento == IntentosLineaDELINS) {
                MensajeAviso(QStringLiteral("Error grabando la linea ") + QString::number(linea) +
                             QStringLiteral(" del mensaje ") + NumeroMensaje);
                return;
            }
        }
    }
}

// Adds a "name=value" line to the OtrosDatos of the header, which must exist already because this
// is an UPDATE. An empty value or "0" is not recorded. A name already present is not replaced: a
// second line is added.
void TMDOdette::AgregaOtrosDatosDELINS(const QString &NumeroMensaje, const QString &NombreCampo, const QString &Valor)
{
    if (Valor.isEmpty() || Valor == u"0")
        return;
    QString otros =
        bd::Valor(QStringLiteral("SELECT OtrosDatos FROM DELINS WITH(NOLOCK) WHERE NumeroMensaje = ?"), {NumeroMensaje})
            .toString();
    const QString linea = NombreCampo + u'=' + Valor;
    // A single blank counts as empty. Otherwise "A=1" followed by B with value 2 becomes "A=1" and
    // "B=2" on separate lines.
    otros = otros.isEmpty() || otros == u" " ? linea : otros + QStringLiteral("\r\n") + linea;
    bd::Ejecutar(QStringLiteral("UPDATE DELINS SET OtrosDatos = ? WHERE NumeroMensaje = ?"), {otros, NumeroMensaje});
}

// Moves a processed file out of the received folder. The file is looked for inside that folder and
// its subfolders, so a message imported from elsewhere stays where it is.
void TMDOdette::AsignarEstadoMensajeDELINSDELFOR(const QString &NombreFicheroTexto)
{
    const QVariantMap carpetas = bd::Fila(
        QStringLiteral("SELECT TOP 1 UbicacionDELINS, UbicacionDELINSProcesado FROM PARAODET"), {}, bd::SiHayTabla());
    const QString recibidos = carpetas.value(QStringLiteral("UbicacionDELINS")).toString();
    const QString procesados = carpetas.value(QStringLiteral("UbicacionDELINSProcesado")).toString();
    if (recibidos.isEmpty())
        return;
    // Paths are compared absolute and in upper case, so the same file written with other capitals
    // is still recognised.
    const QString buscado = QFileInfo(NombreFicheroTexto).absoluteFilePath().toUpper();
    for (QDirIterator it(recibidos, QDir::Files, QDirIterator::Subdirectories); it.hasNext();) {
        const QFileInfo archivo(it.next());
        if (archivo.absoluteFilePath().toUpper() != buscado)
            continue;
        const QString destino = QDir(procesados).filePath(archivo.fileName());
        // The received file goes only once its copy is in place.
        QFile::remove(destino);
        // QFile::copy does not overwrite, which is why a previous file of the same name is removed
        // first. If the copy fails, the received file stays.
        if (QFile::copy(archivo.absoluteFilePath(), destino))
            QFile::remove(archivo.absoluteFilePath());
        return;
    }
}

} // namespace qvn
