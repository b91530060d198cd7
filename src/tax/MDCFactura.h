// The fiscal-invoice data module (global instance MDCFactura): one row of an
// invoice query read into the fiscal model every tax writer maps
// (GetFacturaFiscal), the invoice's detail lines as the tax records list
// them, charges spread over the VAT groups and a rounding entry when they
// fall short of the total (GetLineasDetalleParaTicketBAI), and the three
// formatters of amounts, percentages and texts of the tax documents.
#pragma once

#include "FacturaFiscal.h"

#include <platform/base/TDataModule.h>

#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace qvn {

struct TLineaDetalleTicketBAI
{
    QString Descripcion;
    Decimal Cantidad;
    Decimal PrecioSinIVA;
    Decimal ImporteDescuentoSinIVA;
    Decimal ImporteTotalConIVA;
};
using TListaLineasDetalleTicketBAI = QList<TLineaDetalleTicketBAI>;

class EFacturaFiscalError : public Exception
{
public:
    using Exception::Exception;
};

class TMDCFactura : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDCFactura(TComponent *AOwner = nullptr);
    ~TMDCFactura() override;

    // The model of the row (FACTURA's columns with the customer's
    // ClaveIdPaisResidencia; an accounting row with EsFacturaContable); none
    // for an empty row. A column the rules read and the row lacks raises
    // EFacturaFiscalError.
    std::optional<TFacturaFiscal> GetFacturaFiscal(const QVariantMap &Fila, bool EsFacturaServicios,
                                                   bool EsFacturaContable, int NumeroDocumento);
    // Options: "Provisional" (FACTURA2 and the lines' provisional number), with
    // "TablaTemporal=T," and "TablaLTemporal=L," naming other tables.
    TListaLineasDetalleTicketBAI GetLineasDetalleParaTicketBAI(int NumeroFactura, const QString &Opciones = {});
    bool MetodoExtImplementado(const QString &NombreMetodo) const;

    // Two decimals, halves away from zero, "." and no thousands separator.
    static QString FormatearImporte(const Decimal &Importe);
    static QString FormatearPorcentaje(const Decimal &Porcentaje);
    // "&", "<" and ">" escaped for XML; quotes are left.
    static QString FormatearTexto(const QString &Texto);

    // The company's VAT regime (PARACONT.RegimenIva); empty without accounting parameters.
    static QString RegimenIva();

    // LROE returns (DeclaracionLROE.cpp). ListaFacturas: invoice numbers, or
    // Ejercicio "|" NumeroDocumento of accounting documents. Out:
    // ListaFacturasProcesadas, "key=value" per document written (the reply
    // processing finds a record's document by its key), and ListaDocumentos,
    // each document followed by ",". A document without a row is left out;
    // a missing signed document raises EFacturaFiscalError.
    QString GetXML_CSG_140(const QString &SentenciaSQL, const QString &EjFactura, const QStringList &ListaFacturas,
                           bool EsFacturaContable, QStringList &ListaFacturasProcesadas, QString &ListaDocumentos);
    QString GetXML_CSG_140_Anulada(const QStringList &ListaFacturas, const QString &EjFactura, bool EsFacturaContable,
                                   QStringList &ListaFacturasProcesadas, QString &ListaDocumentos);
    QString GetXML_CSG_240(const QString &EjFactura, const QStringList &ListaFacturas, bool EsFacturaContable,
                           QStringList &ListaFacturasProcesadas, QString &ListaDocumentos);
    QString GetXML_CSG_240_Anulada(const QStringList &ListaFacturas, const QString &EjFactura, bool EsFacturaContable,
                                   QStringList &ListaFacturasProcesadas, QString &ListaDocumentos);
    // Without guarantee software (DeclaracionLROESinSG.cpp): every fact of the
    // invoice in the record; Accion "Modificacion" a modification, else a registration.
    QString GetXML_SSG_140(const QString &SentenciaSQL, const QString &EjFactura, const QStringList &ListaFacturas,
                           const QString &Accion, bool EsFacturaContable, QStringList &ListaFacturasProcesadas,
                           QString &ListaDocumentos);
    QString GetXML_SSG_240(const QString &EjFactura, const QStringList &ListaFacturas, const QString &Accion,
                           bool EsFacturaContable, QStringList &ListaFacturasProcesadas, QString &ListaDocumentos);
    static QString GetSentenciaSQLFactura_CSG_240(const QString &NumeroDocumento);
    static QString GetSentenciaSQLFactura_SSG_240(const QString &NumeroDocumento);
    static QString GetSentenciaSQLContable_CSG_240(const QString &Ejercicio, const QString &NumeroDocumento);
    static QString GetSentenciaSQLContable_SSG_240(const QString &Ejercicio, const QString &NumeroDocumento);
    // The model-140 statement the TicketBAI sending passes ("$ClaveDato1$" the invoice number).
    static QString SentenciaSQLFactura_140();

    // LROE replies (RespuestaLROE.cpp): the reply file's records move their
    // documents' states, logged in LOGSII and linked in RELACION in one unit
    // of work; the lines of records not accepted are appended to the result.
    QString ProcesarRespuesta_CSG_140(const QString &PathXML, const QStringList &ListaFacturas, const QString &Accion,
                                      const QString &XMLEnvio, const QString &ListaDocumentos, bool EsFacturaContable);
    QString ProcesarRespuesta_CSG_140_Anulada(const QString &PathXML, const QStringList &ListaFacturas,
                                              const QString &Accion, const QString &XMLEnvio,
                                              const QString &ListaDocumentos, bool EsFacturaContable);
    QString ProcesarRespuesta_CSG_240(const QString &PathXML, const QStringList &ListaFacturas, const QString &Accion,
                                      const QString &XMLEnvio, const QString &ListaDocumentos, bool EsFacturaContable);
    QString ProcesarRespuesta_CSG_240_Anulada(const QString &PathXML, const QStringList &ListaFacturas,
                                              const QString &Accion, const QString &XMLEnvio,
                                              const QString &ListaDocumentos, bool EsFacturaContable);
    QString ProcesarRespuesta_SSG_140(const QString &PathXML, const QStringList &ListaFacturas, const QString &Accion,
                                      const QString &XMLEnvio, const QString &ListaDocumentos, bool EsFacturaContable);
    QString ProcesarRespuesta_SSG_240(const QString &PathXML, const QStringList &ListaFacturas, const QString &Accion,
                                      const QString &XMLEnvio, const QString &ListaDocumentos, bool EsFacturaContable);
    // The processor of a model's book.
    QString ProcesarRespuestaLROE(const QString &Modelo, const QString &TipoLibro, const QString &PathXML,
                                  const QStringList &ListaFacturas, const QString &Accion, const QString &XMLEnvio,
                                  const QString &ListaDocumentos, bool EsFacturaContable);

    struct TLibroLROE;

private:
    QString escribirCSG(const TLibroLROE &Libro, const QString &SentenciaSQL, const QString &EjFactura,
                        const QStringList &ListaFacturas, bool EsFacturaContable, QStringList &ListaFacturasProcesadas,
                        QString &ListaDocumentos);
    QString EscribirSSG(const TLibroLROE &Libro, const QString &SentenciaSQL, const QString &EjFactura,
                        const QStringList &ListaFacturas, const QString &Accion, bool EsFacturaContable,
                        QStringList &ListaFacturasProcesadas, QString &ListaDocumentos);
    QString procesarRespuesta(const TLibroLROE &Libro, const QString &PathXML, const QStringList &ListaFacturas,
                              const QString &Accion, const QString &XMLEnvio, const QString &ListaDocumentos,
                              bool EsFacturaContable);
};

// The implemented hooks of TMDCFacturaExt, each name between colons; empty here.
extern QString ListaMetodosExtImplementadosCFactura;

extern TMDCFactura *MDCFactura;

} // namespace qvn
