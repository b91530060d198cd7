// What every message reader shares while it reads one file: the messages it
// stores, each begun by its number (with the duplicate question and the
// deletion the answer asks for) and committed whole when the next message
// begins or the file ends; an error in between undoes the message in course.
#pragma once

#include "FechasEDI.h"
#include "MDOdette.h"
#include "MapeoEDI.h"

#include <genew/core/Transacciones.h>

#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>
#include <span>

namespace qvn {

class TLecturaMensajesEDI
{
public:
    // One file of one customer read with one configuration; opens the
    // progress window with Titulo.
    TLecturaMensajesEDI(TMDOdette &Modulo, const QString &Titulo, const QString &CodigoConfiguracionEDI,
                        const QString &NombreFicheroMensaje, const QString &CodigoCliente);
    // Undoes the message in course unless Terminar ran; closes the window.
    ~TLecturaMensajesEDI();
    TLecturaMensajesEDI(const TLecturaMensajesEDI &) = delete;
    TLecturaMensajesEDI &operator=(const TLecturaMensajesEDI &) = delete;

    const QString &NombreFichero() const { return archivo_; }
    // The file's text and the configuration's mapping (read errors stop the reading).
    QString Texto() const;
    QList<TClaveMapeo> Mapeo() const;
    // A line with the file and the customer filled in.
    TLineaMensajeEDI LineaInicial() const;

    // Commits the message in course and begins the one read: the number to
    // store it under (ComprobarNumeroMensajeOcupado).
    QString Empezar(const QString &NumeroLeido);
    // Stores one line of the message in course (a NexMart position with its own writer).
    void Grabar(const TLineaMensajeEDI &Linea, bool NexMart = false);
    // The header keys every reader shares (NumeroMensaje begins a message
    // and clears its date; FechaMensaje; FormatoMensaje): true when Clave
    // is one of them.
    bool ClaveCabecera(TLineaMensajeEDI &Linea, const QString &Clave, const QString &Valor);
    // The last delivery's keys (UltimoAlbaran, CantidadUltimoAlbaran,
    // FechaUltimoAlbaran): true when Clave is one of them.
    static bool ClaveUltimoEnvio(TLineaMensajeEDI &Linea, const QString &Clave, const QString &Valor);
    // Stores a figure in the header of the message in course.
    void OtrosDatos(const QString &NumeroMensaje, const QString &Nombre, const QString &Valor);
    // Runs the reading, then commits the last message: the numbers stored,
    // CR LF separated; with none, AvisoSinLineas is shown and "" comes back.
    // An error that stops the reading is shown and undoes the message in
    // course; the messages committed before it stay.
    QString Leer(const std::function<void()> &Lectura, const QString &AvisoSinLineas);

private:
    void Confirmar();

    TMDOdette &modulo_;
    QString configuracion_, archivo_, cliente_;
    std::optional<TTransaccion> transaccion_;
    QString numero_;
    bool conLineas_ = false;
    QStringList almacenados_;
};

// A footer's last delivery (note, date, quantity) on the lines of the
// message in course with the article's customer code and an older note; a
// failure leaves them as they were.
void ActualizarUltimoAlbaranEDI(const TLineaMensajeEDI &Linea);

// What a reader says when a file stored no line.
inline const QString AvisoSinCantidadesNiFechasEDI =
    QStringLiteral("¡ No se ha generado ningún mensaje (Cantidades = 0 y Fecha Entrega = 0)!");
inline const QString AvisoSinCantidadesEDI = QStringLiteral("¡ No se ha generado ningún mensaje (Cantidades = 0)!");

// A new article of a message: no quantity, schedule status, delivery type
// or last delivery yet, and the header's delivery date (0 when none).
void EmpezarArticuloEDI(TLineaMensajeEDI &Linea, TDateTime FechaEntregaCabecera);

// A value to bind: an empty text or date as no value (the column's default).
QVariant TextoOVacio(const QString &Texto);
QVariant FechaOVacia(TDateTime Fecha);
// The customer code of a message; a text that is no number stops the reading (EConvertError).
int ClienteMensajeEDI(const QString &CodigoCliente);
// Writes the message's header with Tipo when it has none yet; true when it did.
bool CabeceraDELINSSiFalta(TMDOdette &Modulo, const TLineaMensajeEDI &Linea, const QString &Tipo);
// The customer's delivery address whose code or operational point is the unloading point; "" when none.
QString DireccionEnvioDELINS(const QString &CodigoCliente, const QString &PuntoDescarga);

// The text of the error that stops Accion; "" when it ran through.
QString ErrorDeLecturaEDI(const std::function<void()> &Accion);

// An INSERT into Tabla of the columns whose values are valid (the others
// keep their defaults), every value bound; a failure raises sql::SqlError.
void InsertarFilaEDI(const QString &Tabla, std::span<const std::pair<const char *, QVariant>> Valores);

// Inserts a line of LDELINS numbered after the message's highest, with the
// values that are valid (the others keep the columns' defaults); a number
// another workstation took is taken again a few times; a refused insert is
// told ("Error grabando la linea ...") and the reading goes on.
void InsertarLineaDELINS(const QString &NumeroMensaje, std::span<const std::pair<const char *, QVariant>> Valores);

// The message's delivery type and schedule status from their one-digit codes.
QString TipoEntregaEDI(const QString &Codigo);
QString SituacionProgramaEDI(const QString &Codigo);

} // namespace qvn
