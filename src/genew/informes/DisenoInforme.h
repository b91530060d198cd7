// The report designer's working copy, without a window: the seven lists with
// the cascades that keep them consistent (removing a table or a column,
// retitling a column, reversing an order item), the candidates its add
// dialogs offer, and the column-width grid drawn at PixelesPorMilimetro on
// the page, with its conversions to and from the stored percentages.
#pragma once

#include <genew/informes/DefinicionInforme.h>
#include <genew/informes/SentenciaInforme.h>

#include <functional>
#include <vector>

namespace qvn {

class TDisenoInforme
{
public:
    // One column of the width grid: title, column item and pixel width (-1 hidden).
    struct TColumnaFormato
    {
        QString Titulo;
        QString Elemento;
        int Ancho = 0;
    };

    TDefinicionInforme Listas;
    TOpcionesInforme Opciones;
    std::vector<TColumnaFormato> Formato;
    // The grid's row 2 marker: widths are stored only once the user set them.
    bool FormatoFijado = false;
    int PixelesPorMilimetro = 3;
    // Translates a title for the grid (the identity until a language is set).
    std::function<QString(const QString &)> Traducir = [](const QString &Texto) { return Texto; };

    // The title shown for a column item: its quoted title, else the field
    // name abbreviated to one letter a word.
    QString TituloColumna(const QString &Elemento) const;
    // A column item is a grouping column when it, or "_Expresion AS " + its
    // title, is among the groups.
    bool EsColumnaGrupo(const QString &Elemento) const;

    // Loads a definition: the lists, the layout and the stored widths (used
    // only with one entry per column).
    void Cargar(const TDefinicionInforme &Definicion);
    // The definition to store: the lists, AnchosColumnas and the layout.
    TDefinicionInforme Definicion() const;
    // FormatoColumnas from the grid: "-1" or the percentage of the page width.
    QString AnchosColumnas() const;

    // Cascades. A table takes with it every item naming it; a column its
    // order, group and sum items.
    void EliminarTabla(const QString &Tabla);
    void EliminarColumna(int Indice);
    // The column's new item for a typed title; its order, group and sum
    // items follow it. False (nothing changed) for a title holding ",", which
    // the stored lists cannot keep.
    bool RetitularColumna(int Indice, const QString &Titulo);
    // The prompt's caption and initial text for retitling.
    QString CampoColumna(int Indice) const;
    QString TituloActualColumna(int Indice) const;
    void InvertirOrden(int Indice);

    // What the order, group and sum dialogs offer. TipoCampo gives the
    // structure type name of "TABLA.Campo" ("ftFloat", ...; empty if unknown).
    QStringList OpcionesOrdenacion() const;
    QStringList OpcionesGrupos(const std::function<QString(const QString &)> &TipoCampo) const;
    QStringList OpcionesSumatorios(const std::function<QString(const QString &)> &TipoCampo) const;
    // Appends the options not yet in the list.
    static void AgregarNuevos(QStringList &Lista, const QStringList &Elegidos);

    // Rebuilds the grid from the column list, keeping the present widths;
    // AnchoTexto measures a title in the grid's font.
    void SincronizarFormato(const std::function<int(const QString &)> &AnchoTexto);
    // Fits the visible columns and their separating lines into Milimetros.
    void AjustarAnchosColumnas(int Milimetros);
    // The grid's order after a column was dragged: the column list follows it.
    void MoverColumnaFormato(int Desde, int Hasta);

private:
    double AnchoPaginaPixeles() const;
};

} // namespace qvn
