// The state of the run that every unit reads: the signed-in user, the
// active company, the language of the texts and the values the main data
// module loads from the company's general parameters. The login, the company
// activation and the data module's creation write it; tests assign a fresh
// object to start over.
#pragma once

#include <QString>
#include <QStringList>
#include <QtGlobal>
#include <array>

namespace qvn {

struct TSesionAplicacion
{
    // The signed-in user (written only by a successful login).
    QString CodigoUsuario;
    // The key the user typed or gave on the command line; never the stored hash.
    QString ClaveAccesoUsuario;
    // Comma list of hidden field names; always begins with "ClaveAcceso".
    QString CamposNoVisiblesUsuario;

    // The active company; 0 while none is.
    int CodigoEmpresa = 0;
    QString NombreEmpresa;
    QString LogotipoEmpresa;

    // "T=" of the command line; empty means Spanish, no translation.
    QString IdiomaAplicacion;
    // Collation of TXIDIOMA's columns; empty adds no COLLATE clause.
    QString IntercalacionTXIDIOMA;
    // Lines title=member,member of ZembroERP.MAP: rights groups.
    QStringList MapaZembroERP;
    // Lines name=number of QVNWIN.MAP: the help topics.
    QStringList MapaQVNWIN;

    // Numeric masks and base currency of the active company.
    QString PlantillaNumerica = QStringLiteral("#,###.##");
    std::array<QString, 6> PlantillasNumericas;           // 1 to 5
    std::array<QStringList, 6> CamposPlantillasNumericas; // 1 to 5
    int DecimalesMonedaBase = 0;
    QString AbreviaturaMonedaBase;
    QString DescripcionMonedaBase;
    bool ModuloDatosActivo = false;

    // Height of a window's frame (title bar and borders) that forms fitted to
    // their controls add to their height.
    int AlturaMarcoVentana = 35;
};

extern TSesionAplicacion SesionAplicacion;

// The name of the custom report to run: the menu, the designer and the
// import write it before they create the report runner, which replaces it by
// the stored name.
extern QString TituloInformePersonalizado;

} // namespace qvn
