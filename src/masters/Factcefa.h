// The grid of the terms agreed between analysis groups (fFACTCEFA on
// GACLIART): every article group of a customer group, or every customer
// group of an article group, within the default categories. Values are
// stored as typed, without an article to compare them with; a pair's code
// longer than the table holds is refused, never cut.
#pragma once

#include "Factceca.h"

namespace qvn {

class TfFACTCEFA : public TFormEspecificacionRejilla
{
public:
    explicit TfFACTCEFA(TComponent *AOwner);
    QString CategoriaCliente, CategoriaArticulo;
    QString SentenciaCarga(const QString &Codigo) const;
    // The status bar's text, shown at once; empty clears it.
    void MensajeEstado(const QString &Texto);

protected:
    QString EstructuraTemporal() const override;
    QPair<QString, QString> CamposClave() const override;
    QString TablaCabecera() const override { return QStringLiteral("GACLIART"); }
    QString TablaBandas() const override { return QStringLiteral("GACLIARR"); }
    QString TablaMaestro() const override { return QStringLiteral("GRANALIS"); }
    QString CampoDescripcionMaestro() const override { return QStringLiteral("Descripcion"); }
    QString TablaFilas() const override { return QStringLiteral("GRANALIS"); }
    QString FiltroBusqueda(bool Filas) const override;
    void Titulos(bool Ventana) override;
    bool MaestroValido(const QString &Codigo) override;
    void CargarFilas(const QString &Codigo) override;
    void EscribirFila(const QString &Cliente, const QString &Articulo) override;
    bool ParejaExiste(const QString &Cliente, const QString &Articulo) override;
    void DibujarCelda(const QRect &Rect, TColumn *Column) override;
    void Progreso(const QString &Funcion, const QString &Texto) override;
    bool AceptarValorVacio() override { return true; }

private:
    // The category of the master's groups and of the rows' groups in the current mode.
    QString CategoriaMaestro() const;
    QString CategoriaFilas() const;
};

// The structure text of the group grid's temporary table.
extern const QString EstructuraEspecificacionesGrupos;

} // namespace qvn
