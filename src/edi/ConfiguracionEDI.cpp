// The configuration lookups of the EDI module: translator configurations,
// the customers' EDI settings and the mailbox providers of the company.
#include "MDOdette.h"
#include "MapeoEDI.h"

#include <genew/core/SentenciasBD.h>
#include <genew/data/Encriptacion.h>
#include <genew/data/Funciones.h>
#include <platform/sql/SqlEngine.h>

#include <QFileInfo>

namespace qvn {

namespace {

// The key whose value is kept enciphered. SeccionCfgEDI deciphers it and CifrarClavesCfgEDI
// enciphers it, so both must use this same name.
const QString ClaveAccesoCfgEDI = QStringLiteral("ClaveAcceso");

// Reads a single value as text; a null result becomes "", which callers treat as "not configured".
QString TextoConsultaEDI(const QString &Sentencia, const QVariantList &Valores)
{
    return bd::Valor(Sentencia, Valores, bd::SiHayTabla()).toString();
}

// The customer's EDI settings by code; "" for a code that is no number.
QString CadenaConexionEDICliente(const QString &CodigoCliente)
{
    bool ok = false;
    const int codigo = CodigoCliente.trimmed().toInt(&ok);
    if (!ok)
        return {};
    return TextoConsultaEDI(QStringLiteral("SELECT CadenaConexionEDI FROM CLIENTE WHERE Codigo = ?"), {codigo});
}

// The configuration named by a key of the customer's settings, and one of its columns.
QString NormaConfigClienteEDI(int CodigoCliente, const QString &Clave, const QString &Columna)
{
    const QString codigo = ValorParametro(Clave, CadenaConexionEDICliente(QString::number(CodigoCliente)));
    if (codigo.isEmpty())
        return {};
    // A column name cannot be bound as a value, so Columna is joined into the statement. Callers
    // pass fixed names; text from outside must not be given here.
    return TextoConsultaEDI(QStringLiteral("SELECT ") + Columna + QStringLiteral(" FROM CFGEDI WHERE Codigo = ?"),
                            {codigo});
}

// Read from the table at each call, with nothing kept in memory, so a changed configuration takes
// effect at the next lookup.
QString CfgEDIParametros()
{
    return TextoConsultaEDI(QStringLiteral("SELECT TOP 1 CfgEDI FROM PARAODET"), {});
}

} // namespace

QString TMDOdette::InstruccionesCFGEDI(const QString &CodigoConfiguracionEDI)
{
    return TextoConsultaEDI(QStringLiteral("SELECT Instrucciones FROM CFGEDI WHERE Codigo = ?"),
                            {CodigoConfiguracionEDI});
}

// The first UNH segment decides, even when the file holds several messages. Positions count the
// tag as 1: in "UNH+1+ORDERS:D:96A:UN" the third element's first component is "ORDERS". A file
// without UNH gives "".
QString TMDOdette::GetFormatoMensajePedidosEDIFACT(const QString &FullPathFicheroMensaje)
{
    for (const TUnidadEDI &segmento : SegmentosEDIFACT(LeerArchivoMensajeEDI(FullPathFicheroMensaje)))
        if (segmento.Texto.startsWith(QLatin1String("UNH")))
            return segmento.Valor(3, 1);
    return {};
}

// The X12 counterpart: "ST*850*0001" gives "850", the second element with the tag counted as the
// first.
QString TMDOdette::GetFormatoMensajePedidosX12(const QString &FullPathFicheroMensaje)
{
    for (const TUnidadEDI &segmento : SegmentosX12(LeerArchivoMensajeEDI(FullPathFicheroMensaje)))
        if (segmento.Texto.startsWith(QLatin1String("ST*")))
            return segmento.Valor(2, 1);
    return {};
}

// Works in two steps: it finds the settings text that applies, then picks the key that names the
// translator configuration in it. "" means that no settings, no known message type or no value was
// found.
QString TMDOdette::GetCodigoConfiguracionEDI(const QString &FullPathFicheroMensaje, const QString &TipoMensaje,
                                             const QString &NormaMensaje, const QString &CodigoCliente,
                                             const QString &CIFCliente)
{
    // NexMart is set up once for the company, so its section is used and the customer's code and
    // CIF are ignored.
    const bool nexmart = NormaMensaje == u"NexMart";
    QString ajustes;
    if (nexmart) {
        ajustes = SeccionCfgEDI(QStringLiteral("NEXMART"));
    } else if (!CodigoCliente.isEmpty()) {
        ajustes = CadenaConexionEDICliente(CodigoCliente);
    } else {
        QString cif = CIFCliente;
        // Without a CIF it is taken from the third piece of the file name: "PED_01_B123.edi" gives
        // "B123".
        if (cif.isEmpty())
            cif = QFileInfo(FullPathFicheroMensaje).fileName().section(u'_', 2, 2).section(u'.', 0, 0);
        if (cif.isEmpty())
            return {};
        // Several customers can share a CIF; the ordering makes the lowest code the one chosen.
        ajustes = TextoConsultaEDI(QStringLiteral("SELECT TOP 1 CadenaConexionEDI FROM CLIENTE WHERE CIF = ? "
                                                  "ORDER BY Codigo"),
                                   {cif});
    }
    if (ajustes.isEmpty())
        return {};
    QString clave;
    if (TipoMensaje == u"Pedidos") {
        if (nexmart)
            clave = QStringLiteral("CodigoConfigNexMartPedidos");
        else if (NormaMensaje == u"EDIFACT") {
            // The file itself is opened to tell the kind of order. ORDERS and DELJIT use the
            // closed-order configuration; any other type, such as DELFOR, or a file without UNH
            // uses the open-order one.
            const QString tipo = GetFormatoMensajePedidosEDIFACT(FullPathFicheroMensaje);
            clave = tipo == u"ORDERS" || tipo == u"DELJIT" ? QStringLiteral("CodigoConfigEDIPedidosCerrados")
                                                           : QStringLiteral("CodigoConfigEDIPedidosAbiertos");
        } else if (NormaMensaje == u"X12" && GetFormatoMensajePedidosX12(FullPathFicheroMensaje) == u"850")
            clave = QStringLiteral("CodigoConfigEDIPedidosCerrados");
        else
            clave = QStringLiteral("CodigoConfigEDIPedidosAbiertos");
    } else if (TipoMensaje == u"RespuestaPedidos") {
        clave = QStringLiteral("CodigoConfigEDIRespuestaPedidos");
    } else if (TipoMensaje == u"Expediciones") {
        clave = QStringLiteral("CodigoConfigEDIExpediciones");
    } else if (TipoMensaje == u"Facturas") {
        clave = nexmart ? QStringLiteral("CodigoConfigNexMartFacturas") : QStringLiteral("CodigoConfigEDIFacturas");
    } else {
        return {};
    }
    return ValorParametro(clave, ajustes);
}

// For shipments the norm is read from the column TipoMensaje, whereas the invoice and
// order-response lookups read FormatoMensaje.
QString TMDOdette::GetNormaEDIConfigClienteExpediciones(int CodigoCliente)
{
    return NormaConfigClienteEDI(CodigoCliente, QStringLiteral("CodigoConfigEDIExpediciones"),
                                 QStringLiteral("TipoMensaje"));
}

QString TMDOdette::GetNormaEDIConfigClienteFacturas(int CodigoCliente)
{
    return NormaConfigClienteEDI(CodigoCliente, QStringLiteral("CodigoConfigEDIFacturas"),
                                 QStringLiteral("FormatoMensaje"));
}

QString TMDOdette::GetNormaEDIConfigClienteRespuestaPedidos(int CodigoCliente)
{
    return NormaConfigClienteEDI(CodigoCliente, QStringLiteral("CodigoConfigEDIRespuestaPedidos"),
                                 QStringLiteral("FormatoMensaje"));
}

// Tries four searches from the strictest to the loosest and stops at the first that finds a
// customer: supplier code with delivery address, address alone, supplier code alone, and the
// mailbox number in the settings. Each prefers the lowest customer code.
QString TMDOdette::GetCodigoClienteEDI(const QString &SuProveedor, const QString &PuntoDescarga)
{
    if (SuProveedor.isEmpty() && PuntoDescarga.isEmpty())
        return {};
    // %1 takes the optional supplier condition. It stands before the address conditions, so its
    // value must come first in the list; PuntoDescarga is passed twice, once for each address
    // column.
    const QString porDireccion = QStringLiteral(
        "SELECT TOP 1 C.Codigo FROM CLIENTE C JOIN DIRCCION D ON C.Codigo = D.CodigoCliente WHERE %1"
        "(D.Tipo = 'Envio') AND ((D.CodigoDireccion = ?) OR (D.PuntoOperacional = ?)) ORDER BY C.Codigo");
    QString codigo;
    if (!SuProveedor.isEmpty())
        codigo = TextoConsultaEDI(porDireccion.arg(QStringLiteral("(C.CodigoProveedor = ?) AND ")),
                                  {SuProveedor, PuntoDescarga, PuntoDescarga});
    if (codigo.isEmpty())
        codigo = TextoConsultaEDI(porDireccion.arg(QString()), {PuntoDescarga, PuntoDescarga});
    if (codigo.isEmpty() && !SuProveedor.isEmpty())
        codigo = TextoConsultaEDI(
            QStringLiteral("SELECT TOP 1 Codigo FROM CLIENTE WHERE CodigoProveedor = ? ORDER BY Codigo"),
            {SuProveedor});
    if (codigo.isEmpty() && !PuntoDescarga.isEmpty()) {
        // The mailbox number is a whole line of the settings, never a prefix of one.
        const QString linea = QStringLiteral("NumeroBuzonPVA=") + PuntoDescarga;
        for (const QVariantMap &cliente :
             bd::Filas(QStringLiteral("SELECT Codigo, CadenaConexionEDI FROM CLIENTE WHERE CadenaConexionEDI LIKE "
                                      "'%NumeroBuzonPVA=%' ORDER BY Codigo"),
                       {}, bd::SiHayTabla())) {
            const QStringList lineas = LineasDeTexto(cliente.value(QStringLiteral("CadenaConexionEDI")).toString());
            // The rows come ordered by code, so leaving at the first match gives the lowest. Upper
            // and lower case are not told apart here.
            if (lineas.contains(linea, Qt::CaseInsensitive)) {
                codigo = cliente.value(QStringLiteral("Codigo")).toString();
                break;
            }
        }
    }
    return codigo;
}

// Answers one section of the company's EDI configuration with its password deciphered, so the
// result should not be stored or shown. An absent section gives "", from which later lookups find
// no values.
QString TMDOdette::SeccionCfgEDI(const QString &Seccion)
{
    const QString cfg = CfgEDIParametros();
    if (!cfg.contains(u'[' + Seccion + u']'))
        return {};
    return DescifrarSecretosMemo(SeccionTexto(Seccion, cfg), {ClaveAccesoCfgEDI});
}

// A service counts as configured as soon as its section heading is present; neither its values nor
// the connection are tried.
bool TMDOdette::TieneConexionEDICOM()
{
    return CfgEDIParametros().contains(QLatin1String("[EDICOM]"));
}

bool TMDOdette::TieneConexionEDIVERSA()
{
    return CfgEDIParametros().contains(QLatin1String("[EDIVERSA]"));
}

bool TMDOdette::TieneConexionNEXMART()
{
    return CfgEDIParametros().contains(QLatin1String("[NEXMART]"));
}

// Enciphers the passwords section by section, gathering the lines under a heading until the next
// one. CfgEDI is rewritten only when something changed, so otherwise its text, line endings
// included, stays as it was.
bool TMDOdette::CifrarClavesCfgEDI(QString &CfgEDI)
{
    QStringList resultado;
    QStringList seccion;
    bool cambiado = false;
    bool enSeccion = false;
    // Ends the section gathered so far. Lines ahead of the first heading pass through untouched,
    // because enSeccion is still false for them.
    const auto cerrar = [&] {
        QString cuerpo = TextoDeLineas(seccion);
        if (enSeccion && CifrarSecretosMemo(cuerpo, {ClaveAccesoCfgEDI})) {
            cambiado = true;
            seccion = LineasDeTexto(cuerpo);
        }
        resultado << seccion;
        seccion.clear();
    };
    for (const QString &linea : LineasDeTexto(CfgEDI)) {
        if (linea.startsWith(u'[')) {
            // The previous section must be written out before the new heading is added, or its
            // lines would end up under the wrong one.
            cerrar();
            enSeccion = true;
            resultado << linea;
        } else {
            seccion << linea;
        }
    }
    // The last section has no heading after it to close it, so without this call its lines would
    // be lost.
    cerrar();
    if (cambiado)
        CfgEDI = resultado.join(QStringLiteral("\r\n"));
    return cambiado;
}

} // namespace qvn
