/*
 * Classifies stock movements from one table of codes and descriptions. Each Es... test turns its
 * text into a code through CodigoDeTexto and looks that code up in its own list. SentidoStock
 * stands apart: it takes the code as it comes and has its own lists, so its answer can differ from
 * the entry and exit tests.
 */
#include "TiposMovimiento.h"

#include <QStringList>

namespace qvn {

const QList<TTipoMovimiento> &TiposMovimiento()
{
    // A type added here belongs to no class until its code is also put in the lists of the tests
    // below and in SentidoStock.
    static const QList<TTipoMovimiento> tipos{
        {QStringLiteral("EC"), QStringLiteral("Entrada por Compra a Proveedor")},
        {QStringLiteral("EDE"), QStringLiteral("Entrada por Desperdicio")},
        {QStringLiteral("EDF"), QStringLiteral("Entrada por Defectuosas")},
        {QStringLiteral("EDV"), QStringLiteral("Entrada por Devolución de Venta")},
        {QStringLiteral("EEX"), QStringLiteral("Entrada por Operaciones en el Exterior")},
        {QStringLiteral("EI"), QStringLiteral("Entrada Interna")},
        {QStringLiteral("EOF"), QStringLiteral("Entrada por Orden de Fabricación")},
        {QStringLiteral("ET"), QStringLiteral("Entrada por Traspaso desde Almacén")},
        {QStringLiteral("I"), QStringLiteral("Inventario")},
        {QStringLiteral("R"), QStringLiteral("Regularización")},
        {QStringLiteral("SDC"), QStringLiteral("Salida por Devolución de Compra")},
        {QStringLiteral("SDF"), QStringLiteral("Salida por Defectuosas")},
        {QStringLiteral("SEX"), QStringLiteral("Salida por Operaciones en el Exterior")},
        {QStringLiteral("SI"), QStringLiteral("Salida Interna")},
        {QStringLiteral("SOF"), QStringLiteral("Salida por Orden de Fabricación")},
        {QStringLiteral("ST"), QStringLiteral("Salida por Traspaso a Almacén")},
        {QStringLiteral("SV"), QStringLiteral("Salida por Venta a Cliente")},
    };
    return tipos;
}

// The match is case-sensitive and needs the whole description, so "EC - Entrada por Compra a
// Proveedor" gives "EC" but the bare code "EC" gives an empty text.
QString CodigoTipoMovimiento(const QString &Texto)
{
    QString codigo;
    for (const TTipoMovimiento &tipo : TiposMovimiento())
        if (Texto.contains(tipo.Descripcion))
            codigo = tipo.Codigo;
    return codigo;
}

// When no description is found the text is taken to be a code, unchecked: " SV " gives "SV" and an
// unknown word comes back trimmed.
QString CodigoDeTexto(const QString &Texto)
{
    const QString codigo = CodigoTipoMovimiento(Texto);
    return codigo.isEmpty() ? Texto.trimmed() : codigo;
}

namespace {

bool EsUnoDe(const QString &Texto, const QStringList &Codigos)
{
    return Codigos.contains(CodigoDeTexto(Texto));
}

} // namespace

// Inventory and adjustment count as entries here, although SentidoStock gives 0 for an inventory.
bool EsTipoMovimientoEntrada(const QString &Texto)
{
    return EsUnoDe(Texto, {QStringLiteral("EC"), QStringLiteral("EDE"), QStringLiteral("EDF"), QStringLiteral("EDV"),
                           QStringLiteral("EEX"), QStringLiteral("EI"), QStringLiteral("EOF"), QStringLiteral("ET"),
                           QStringLiteral("I"), QStringLiteral("R")});
}

bool EsTipoMovimientoSalida(const QString &Texto)
{
    return EsUnoDe(Texto, {QStringLiteral("SDC"), QStringLiteral("SEX"), QStringLiteral("SI"), QStringLiteral("SOF"),
                           QStringLiteral("ST"), QStringLiteral("SDF"), QStringLiteral("SV")});
}

bool EsTipoMovimientoProveedor(const QString &Texto)
{
    return EsUnoDe(Texto, {QStringLiteral("EC"), QStringLiteral("EEX"), QStringLiteral("SDC"), QStringLiteral("SEX")});
}

bool EsTipoMovimientoVentaOFabricacion(const QString &Texto)
{
    return EsUnoDe(Texto, {QStringLiteral("EDV"), QStringLiteral("EOF"), QStringLiteral("EDF"), QStringLiteral("SV"),
                           QStringLiteral("SOF")});
}

bool EsTipoMovimientoPrecioNeutro(const QString &Texto)
{
    return EsUnoDe(Texto, {QStringLiteral("EDF"), QStringLiteral("EDE"), QStringLiteral("EDV"), QStringLiteral("ET"),
                           QStringLiteral("SEX"), QStringLiteral("SI"), QStringLiteral("SOF"), QStringLiteral("ST"),
                           QStringLiteral("SV")});
}

bool EsTipoMovimientoDefectuosas(const QString &Texto)
{
    return CodigoDeTexto(Texto) == u"EDF";
}

// The code is compared exactly, without trimming or reading descriptions, so " EC" gives 0. EDF
// and EEX pass the entry test and SEX the exit test, yet all three leave the stock as it is.
int SentidoStock(const QString &Codigo)
{
    static const QStringList entradas{QStringLiteral("EC"), QStringLiteral("EDE"), QStringLiteral("EDV"),
                                      QStringLiteral("EI"), QStringLiteral("EOF"), QStringLiteral("ET"),
                                      QStringLiteral("R")};
    static const QStringList salidas{QStringLiteral("SDC"), QStringLiteral("SDF"), QStringLiteral("SI"),
                                     QStringLiteral("SOF"), QStringLiteral("ST"),  QStringLiteral("SV")};
    return entradas.contains(Codigo) ? 1 : salidas.contains(Codigo) ? -1 : 0;
}

} // namespace qvn
