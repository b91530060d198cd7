// The engine of outbound EDI message templates (CFGEDI.Instrucciones): the
// template's named sections, its field references ("{Nombre;Opcion}", also
// written "<C>Nombre</C>"), the counters each kind of message keeps, and the
// message file with its LOGEDI row, written both or neither. One engine
// serves every message kind; what differs between them (headers, lines the
// segment counter skips, VDA record counting) is a row of the variant table.
// Window-free: the generators and the tests drive it.
#pragma once

#include <platform/rtl/DateTime.h>
#include <platform/rtl/Decimal.h>

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <array>
#include <functional>
#include <optional>
#include <span>

namespace qvn {

// The kinds of engine, one row each of the variant table.
enum class TMotorEDI
{
    RespuestaPedido,
    Factura,
    Albaran,
    AlbaranX12,
    AlbaranVDA,
    FormularioFacturas,
};

// The hierarchy of a despatch advice: the levels X12 "HL*" lines give
// (shipment, order, tare, pack, item) and those of the container walk.
struct TNivelesEDI
{
    int Nivel = 0, Padre = 0, Contenedor = 0, Envio = 0, Pedido = 0, Paquete = 0;
    int Tipo = 0; // 3 a container, 1 a package group
    QString ClaseEnvase;
    int EnvasesContenedor = 0;
    Decimal CantidadContenedor;
};

// A field's text for its name and option; an unknown name gives the name.
using TResolverCampoEDI = std::function<QString(const QString &Nombre, const QString &Opcion)>;

class TPlantillaEDI
{
public:
    TPlantillaEDI(TMotorEDI Motor, TResolverCampoEDI Resolver);

    // The template's body lines into the engine's sections; comments, lines
    // before the first header and unknown bracket lines are dropped.
    void CargarPlantillaEDI(const QString &Texto);
    // Every line of a section ("CABECERA", "LINEAS", ...); "SISTEMA" holds
    // settings and is never emitted.
    void ProcesarSeccionEDI(const QString &Seccion);
    // Counts the line as written, expands it and appends it to the message.
    void EmitirLineaEDI(const QString &Linea);
    // The line with its references replaced; text after "}}" is dropped.
    QString ExpandirLineaEDI(const QString &Linea) const;
    const QStringList &Seccion(const QString &Nombre) const;
    const QStringList &Mensaje() const { return mensaje_; }
    void PonerContadoresACero();

    // Saves the message (Windows-1252, CR LF after every line; one line when
    // not IncluirCRLF) through a temporary file of the folder and logs it as
    // "Generado": "" when both are done, else the error and neither.
    QString GrabarFicheroEDI(const QString &PathArchivo, bool IncluirCRLF, const QString &TipoDocumento,
                             int NumeroDocumento) const;

    int NumeroSegmentos = 0;
    int NumeroLineas = 0;
    std::array<int, 9> RegistrosVDA{}; // records 711 to 719
    TNivelesEDI Niveles;

private:
    // An X12 "HL*" line as written: its level code (the fourth element)
    // sets the level it opens and the one it hangs from.
    void NivelX12(const QString &Linea);

    TMotorEDI motor_;
    TResolverCampoEDI resolver_;
    QHash<QString, QStringList> secciones_;
    QStringList mensaje_;
};

// A column's value read from a row: a missing amount is 0, a missing date
// the first day of the scale.
Decimal DecimalEDI(const QVariant &Valor);
TDateTime FechaEDI(const QVariant &Valor);
// A number under a number picture with "." as the decimal point; a date
// under a date picture (the option of a field reference).
QString NumeroPuntoEDI(const QVariant &Valor, const QString &Opcion);
QString FechaOpcionEDI(const QVariant &Valor, const QString &Opcion);
// The customer's supplier code under an integer mask; a code that is not a
// whole number as stored; without a mask "", or as stored when SinMascara.
QString CodigoProveedorEDI(const QString &Codigo, const QString &Opcion, bool SinMascaraComoEsta);
// Where a field that copies one column takes it from.
enum class TOrigenCampoEDI
{
    Documento, // the order or the invoice
    Cliente,
    Albaran,
};

// A field that copies one column, cut to the 35 characters of an EDIFACT
// name element when Corta35.
struct TCampoTextoEDI
{
    const char *Nombre;
    TOrigenCampoEDI Origen;
    const char *Columna;
    bool Corta35;
};

// The rows a message's copied fields read.
struct TFilasCampoEDI
{
    const QVariantMap &Documento, &Cliente, &Albaran;
};

// The text of a field Campos names, or of the company's fields (PARAGENE)
// every message shares; nothing for another name.
std::optional<QString> ValorTextoEDI(const QString &Nombre, std::span<const TCampoTextoEDI> Campos,
                                     const TFilasCampoEDI &Filas);

// An article's unit as an EDIFACT unit code (KGM, LTR, else PCE); with
// Alternativa, its alternative sales unit when the company sells in it.
QString UnidadMedidaEDI(const QString &Articulo, bool Alternativa);
// The operational point of a document's delivery address (CodigoCliente,
// CodigoDireccionEnvio), else of address "1", else the customer's mailbox.
QString BuzonEnvioEDI(const QVariantMap &Documento, const QVariantMap &Cliente);

} // namespace qvn
