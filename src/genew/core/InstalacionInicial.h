// Installation data we write ourselves. The INI keys that name the databases
// are empty by default, which names no file, so the first run writes these
// values into QVNWIN.INI wherever the key is still empty:
//
//   [Microsoft SQL Server]
//   NombreServidorSQL     = the data folder: the folder of the INI file, which
//                           holds one SQLite file per database
//   AliasBaseDatosGeneral = QVNGENERAL (the general database)
//   AliasBaseDatosModelo  = QVNMODELO  (the model database; company n is QVNMODELOn)
//   PathBaseDatosGeneral  = the folder where the build or the installation
//                           put the assembled structure file DATABASE.TXT
//                           (share/qvnpedidos beside the program's folder)
//
// and, as the program always did on a first run, in [Configuración]:
//   AnularModalidadCoat=NO, AspectoAplicacion=Donostia,
//   MagnificacionAplicacion=Auto, DimensionesVentanaPrincipal=FullScreen,
//   ModalidadInterfazOperativa=Lateral
// (that first run itself works in "Tabulada" mode).
// The side maps the service form reads from the working folder (FORGKEYS.TXT,
// QVNWIN.MAP) are copied there from the installation folder at start-up when
// missing; a copy in the working folder is the installation's own and is kept.
// The first company row (code 1) carries the installation's name.
#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

namespace qvn {

inline const QString AliasBaseDatosGeneralInicial = QStringLiteral("QVNGENERAL");
inline const QString AliasBaseDatosModeloInicial = QStringLiteral("QVNMODELO");
inline const QString NombreInstalacion = QStringLiteral("Dozazaz az Edovari");
inline const QString SeccionSQLServer = QStringLiteral("Microsoft SQL Server");
inline const QString SeccionConfiguracion = QStringLiteral("Configuración");

struct ValorINI
{
    QString Seccion;
    QString Clave;
    QString Valor;
};

// The folder holding the installed DATABASE.TXT, searched from the program's
// folder (installed tree, then build tree); empty when none is found.
QString CarpetaEstructurasInstalada(const QString &DirectorioAplicacion);

// The connection values of a first run (see above).
QList<ValorINI> ValoresInstalacionInicial(const QString &ArchivoINI, const QString &CarpetaEstructuras);

// The interface keys written on a first run, when AnularModalidadCoat is
// empty in the user's and the general section.
QList<ValorINI> ValoresInterfazPrimeraEjecucion();

// Copies the installation's side maps and the assistant's files into the
// working folder where they are missing (a user's own copy stays); returns
// the names copied.
QStringList CopiarArchivosLaterales(const QString &CarpetaEstructuras, const QString &DirectorioTrabajo);

// Writes each value whose key reads empty; returns how many were written.
int CompletarValoresINI(const QList<ValorINI> &Valores,
                        const std::function<QString(const QString &Seccion, const QString &Clave)> &Leer,
                        const std::function<void(const ValorINI &Valor)> &Grabar);

} // namespace qvn
