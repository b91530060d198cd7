// The companion of the sales-document data module (global instance
// MDFacturacionExt): the operations an installation may replace. An
// operation of TMDFacturacion whose name is listed in
// ListaMetodosExtImplementados (":Name:" entries) runs the hook of that name
// here instead of its own code. This installation lists none, so every hook
// keeps its neutral answer.
#pragma once

#include "MDFacturacion.h"

namespace qvn {

// The implemented hooks, each name between colons; empty here.
extern QString ListaMetodosExtImplementados;

class TMDFacturacionExt : public TDataModule
{
    QVN_PUBLISHED
public:
    explicit TMDFacturacionExt(TComponent *AOwner = nullptr);
    ~TMDFacturacionExt() override;

    Decimal RiesgoEnCursoSQL(int CodigoCliente, QString &ListaDocumentos);
    void VerDetalleRiesgoEnCurso(int CodigoCliente);
    void CalculaTotalesAlbaran(int NumeroAlbaran, const QString &Tipo, bool EnMonedaBase,
                               TTotalesAlbaran &TotalesAlbaran);
    void EnviarAlbaranPorEMail(int NumeroAlbaran);
    bool EnviarFacturaPorEMail(int NumeroFactura, const QString &Opciones);
    int GenerarAlbaran(int CodigoCliente, int CodigoSerie, const QString &SuPedido, const QString &DatosArticulo,
                       const QString &Opciones);
    void CalcularVencimientosFactura(int NumeroFactura);
    QString PostprocesarAlbaran(int NumeroAlbaran, const QString &Opciones);
    QString PostprocesarPacking(int NumeroAlbaran, const QString &Opciones);
    QString AsignarEmbalajeYTransporte(int NumeroAlbaran, const QString &Opciones);
    void CalcularPesosPackingList(int NumeroAlbaran);
    void ActualizaDatosIntrastat(int NumeroFactura);
};

extern TMDFacturacionExt *MDFacturacionExt;

} // namespace qvn
