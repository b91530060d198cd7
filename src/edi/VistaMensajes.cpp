// The header preview of a received message file: its message numbers and
// dates, format, the supplier code the customer gives the company and the
// customer found from it, read with the configuration's mapping.
#include "FechasEDI.h"
#include "LecturaMensajesEDI.h"
#include "MapeoEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/ConsultaXML.h>
#include <genew/data/Mensajes.h>
#include <platform/rtl/Exceptions.h>
#include <platform/rtl/Formatting.h>
#include <platform/sql/SqlEngine.h>

namespace qvn {

namespace {

// A preview that stops shows why and gives nothing.
TCabeceraMensajeEDI VistaSegura(const std::function<TCabeceraMensajeEDI()> &Vista)
{
    // Filled only when the whole preview ends well, since the assignment happens after Vista
    // returns.
    TCabeceraMensajeEDI cabecera;
    // ErrorDeLecturaEDI runs the reading and reports a failure as text; an empty text means that
    // it finished.
    const QString error = ErrorDeLecturaEDI([&] { cabecera = Vista(); });
    if (error.isEmpty())
        return cabecera;
    MensajeAviso(error);
    // A new, empty header, so that the caller never shows half of a message.
    return {};
}

// Joins values with a line break between them and none at the ends: "7" and then "8" give two
// lines. A file with several messages thus shows one number per line.
void AnadirLineaVista(QString &Lista, const QString &Valor)
{
    Lista += (Lista.isEmpty() ? QString() : QStringLiteral("\r\n")) + Valor;
}

} // namespace

// Chooses the reader from the format and type stored in the configuration, not from the content of
// the file, and runs it under VistaSegura. The result is an empty header when the pair is not
// supported or the reading stops.
TCabeceraMensajeEDI TMDOdette::MostrarMensaje(const QString &CodigoConfiguracionEDI,
                                              const QString &NombreFicheroMensaje)
{
    // When no configuration is found both texts are empty, no pair matches and the user gets the
    // warning about the unknown format.
    const QVariantMap cfg = bd::Fila(QStringLiteral("SELECT TipoMensaje, FormatoMensaje FROM CFGEDI WHERE Codigo = ?"),
                                     {CodigoConfiguracionEDI}, bd::SiHayTabla());
    const QString tipo = cfg.value(QStringLiteral("TipoMensaje")).toString();
    const QString formato = cfg.value(QStringLiteral("FormatoMensaje")).toString();
    using TVista = TCabeceraMensajeEDI (TMDOdette::*)(const QString &, const QString &);
    // All the readers share one signature, so the choice is a pointer to member and the protected
    // call is written once.
    TVista vista = nullptr;
    // Format and type must both match exactly, case included. A known format with another type,
    // such as XML with ORDERS, is refused.
    if (formato == u"EDIFACT" && (tipo == u"DELINS" || tipo == u"DELFOR" || tipo == u"ORDERS" || tipo == u"DELJIT"))
        vista = &TMDOdette::MostrarMensajeEDIFACT;
    else if (formato == u"XML" && tipo == u"DELFOR")
        vista = &TMDOdette::MostrarMensajeXML;
    else if (formato == u"VDA" && tipo == u"VDA 4905")
        vista = &TMDOdette::MostrarMensajeVDA;
    else if (formato == u"NexMart" && tipo == u"ORDERS")
        vista = &TMDOdette::MostrarMensajeNexMart;
    else if (formato == u"X12" && tipo == u"X12 850 PEDIDOS")
        vista = &TMDOdette::MostrarMensajeX12;
    if (!vista) {
        MensajeAviso(QStringLiteral("Configuración de mensaje con formato desconocido"));
        return {};
    }
    // The reader runs inside the guard, so an error in the file or its mapping becomes a warning.
    return VistaSegura([&] { return (this->*vista)(CodigoConfiguracionEDI, NombreFicheroMensaje); });
}

// Looks up the customer from the supplier code and the unloading point and completes the header
// with its code and name. A failed search only warns: the numbers and dates already read stay in
// the header, with no customer.
void TMDOdette::ClienteCabeceraEDI(TCabeceraMensajeEDI &Cabecera, const QString &SuProveedor,
                                   const QString &PuntoDescarga)
{
    Cabecera.CodigoCliente = GetCodigoClienteEDI(SuProveedor, PuntoDescarga);
    if (Cabecera.CodigoCliente.isEmpty()) {
        // The text shows the supplier code read from the message and not the one searched with,
        // because for NexMart the latter is empty.
        MensajeAviso(QStringLiteral("Imposible localizar el cliente con el codigo de proveedor ") +
                     Cabecera.SuProveedorMensaje + QStringLiteral(" y con el punto de descarga ") + PuntoDescarga);
        return;
    }
    // The header holds the code as text, while the query compares it as a number.
    Cabecera.NombreCliente =
        bd::Valor(QStringLiteral("SELECT Nombre FROM CLIENTE WHERE Codigo = ?"), {Cabecera.CodigoCliente.toInt()})
            .toString();
}

// The reading shared by every format except XML. The caller splits the file into units and
// supplies the function that takes a value from one; the mapping says which value belongs to which
// key. NexMart changes where the unloading point is looked for and how the customer is searched.
TCabeceraMensajeEDI
TMDOdette::CabeceraPorMapeo(const QList<TUnidadEDI> &Unidades, const QString &CodigoConfiguracionEDI,
                            const std::function<QString(const TUnidadEDI &, const TClaveMapeo &)> &Valor, bool NexMart)
{
    TCabeceraMensajeEDI cabecera;
    // The central point is filled only for NexMart and is used when the order names no unloading
    // point of its own.
    QString punto, central;
    AplicarMapeoEDI(Unidades, LeerMapeoEDI(InstruccionesCFGEDI(CodigoConfiguracionEDI)), Valor,
                    [&](const TUnidadEDI &, const TClaveMapeo &k, const QString &v) {
                        // Numbers and dates accumulate, one per line, while the format and the
                        // supplier code keep the last value read. The X12 code "PO" is replaced by
                        // the type name that MostrarMensaje accepts; other values are shown as
                        // they come.
                        if (k.Seccion == TSeccionMapeo::Cabecera) {
                            if (k.Clave == u"NumeroMensaje")
                                AnadirLineaVista(cabecera.NumerosMensaje, v);
                            else if (k.Clave == u"FechaMensaje")
                                AnadirLineaVista(cabecera.FechasMensaje, DateToStr(FechaDeTextoEDI(v)));
                            else if (k.Clave == u"FormatoMensaje")
                                cabecera.FormatoMensaje = v == u"PO" ? QStringLiteral("X12 850 PEDIDOS") : v;
                            else if (k.Clave == u"SuProveedor")
                                cabecera.SuProveedorMensaje = v;
                            else if (NexMart && k.Clave == u"PuntoDescarga")
                                punto = v;
                            else if (NexMart && k.Clave == u"PuntoDescargaCentral")
                                central = v;
                        } else if (!NexMart && k.Seccion == TSeccionMapeo::LineasCabecera &&
                                   k.Clave == u"PuntoDescarga") {
                            // Outside NexMart the point belongs to the line headers and can appear
                            // many times; the last one found is used for the search.
                            punto = v;
                        }
                    });
    // A NexMart order names its customer by the unloading point alone.
    ClienteCabeceraEDI(cabecera, NexMart ? QString() : cabecera.SuProveedorMensaje, punto.isEmpty() ? central : punto);
    // Returned even when no customer was found, since the rest is still useful to show.
    return cabecera;
}

// Splits the file into segments and reads each value by its element.
TCabeceraMensajeEDI TMDOdette::MostrarMensajeEDIFACT(const QString &CodigoConfiguracionEDI,
                                                     const QString &NombreFicheroMensaje)
{
    return CabeceraPorMapeo(SegmentosEDIFACT(LeerArchivoMensajeEDI(NombreFicheroMensaje)), CodigoConfiguracionEDI,
                            &ValorElementoEDI, false);
}

// Only the splitting differs from EDIFACT; the values are taken by element with the same function.
TCabeceraMensajeEDI TMDOdette::MostrarMensajeX12(const QString &CodigoConfiguracionEDI,
                                                 const QString &NombreFicheroMensaje)
{
    return CabeceraPorMapeo(SegmentosX12(LeerArchivoMensajeEDI(NombreFicheroMensaje)), CodigoConfiguracionEDI,
                            &ValorElementoEDI, false);
}

// VDA records have fixed positions, so values are taken by characters and not by element.
TCabeceraMensajeEDI TMDOdette::MostrarMensajeVDA(const QString &CodigoConfiguracionEDI,
                                                 const QString &NombreFicheroMensaje)
{
    return CabeceraPorMapeo(RegistrosVDA(LeerArchivoMensajeEDI(NombreFicheroMensaje)), CodigoConfiguracionEDI,
                            &ValorCaracteresEDI, false);
}

// Values are taken by field, and the final argument turns on the NexMart rules for the unloading
// point and the customer.
TCabeceraMensajeEDI TMDOdette::MostrarMensajeNexMart(const QString &CodigoConfiguracionEDI,
                                                     const QString &NombreFicheroMensaje)
{
    return CabeceraPorMapeo(RegistrosNexMart(LeerArchivoMensajeEDI(NombreFicheroMensaje)), CodigoConfiguracionEDI,
                            &ValorCampoEDI, true);
}

// Works the other way round from CabeceraPorMapeo: it walks the keys of the mapping and looks for
// each one in the whole text, so a key gives one value for each time it is mapped.
TCabeceraMensajeEDI TMDOdette::MostrarMensajeXML(const QString &CodigoConfiguracionEDI,
                                                 const QString &NombreFicheroMensaje)
{
    const QString texto = LeerXMLMensajeEDI(NombreFicheroMensaje);
    TCabeceraMensajeEDI cabecera;
    QString atributo, punto;
    for (const TClaveMapeo &k : LeerMapeoEDI(InstruccionesCFGEDI(CodigoConfiguracionEDI))) {
        // A key without a location has nothing to look for.
        if (k.Ubicacion.isEmpty())
            continue;
        // This key is a setting, not a value to find: its location is itself the attribute passed
        // to the later searches. It affects only the keys that follow it in the mapping.
        if (k.Seccion == TSeccionMapeo::Sistema && k.Clave == u"TipoAtributo") {
            atributo = k.Ubicacion;
            continue;
        }
        // The keys of the other sections are not needed for a preview, so the text is not searched
        // for them.
        if (k.Seccion != TSeccionMapeo::Cabecera && k.Seccion != TSeccionMapeo::LineasCabecera)
            continue;
        const QString v = ValorXMLEDI(texto, k.Ubicacion, atributo);
        // An absent value must neither add an empty line to the lists nor erase a value already
        // found.
        if (v.isEmpty())
            continue;
        if (k.Seccion == TSeccionMapeo::LineasCabecera) {
            if (k.Clave == u"PuntoDescarga")
                punto = v;
        } else if (k.Clave == u"NumeroMensaje") {
            AnadirLineaVista(cabecera.NumerosMensaje, v);
        } else if (k.Clave == u"FechaMensaje") {
            // The date is parsed and written again, so that the preview shows one layout whatever
            // the message uses.
            AnadirLineaVista(cabecera.FechasMensaje, DateToStr(FechaDeTextoEDI(v)));
        } else if (k.Clave == u"FormatoMensaje") {
            cabecera.FormatoMensaje = v;
        } else if (k.Clave == u"SuProveedor") {
            cabecera.SuProveedorMensaje = v;
        }
    }
    // Done after the loop because the supplier code and the point may come in either order in the
    // mapping.
    ClienteCabeceraEDI(cabecera, cabecera.SuProveedorMensaje, punto);
    return cabecera;
}

} // namespace qvn
