#pragma once
// Numbers of the messages of the text table (texts/text_table.h, msg_text) that the program
// shows. Every message the code uses has its name here; the comment quotes the start of its
// default German text ("..." where words are left out).
//
// 0 .. 97 are the catalogue that language packs translate. The messages from 100 on were added
// after the pack format was fixed (rows from 640 on, German only); they are numbered apart so that
// they never meet the catalogue. Texts with %1, %2, ... are filled in with QString::arg.

namespace kvl {

enum msg_id : int {
  kMsgSensorInvalid = 0,  // "Sensortyp für die Kalibrierung ungültig"
  kMsgEnterPassword = 1,  // "Passwort eingeben"
  kMsgTooLong = 3,  // "Eingabe zu lang. Maximale Länge: "
  kMsgTruncated = 4,  // " Zeichen. Eingabe gekürzt."
  kMsgOutOfRange = 5,  // "Der eingegeben Wert ist unzulässig. Erlaubter Bereich: "
  kMsgInvalid = 6,  // "Ungültige Eingabe."
  kMsgCurrent = 13,  // "Strom"
  kMsgVoltage = 14,  // "Spannung"
  kMsgOffLine = 16,  // "Off-Line Modus"
  kMsgDeviceUnknown = 17,  // "Gerät nicht kompatibel mit Korvalis 8"
  kMsgFirmwareUnsupported = 18,  // "Geräteversion nicht kompatibel"
  kMsgNoConnection = 19,  // "Keine Verbindung"
  kMsgPortNotReady = 20,  // "Schnittstelle nicht initialisiert"
  kMsgConnected = 21,  // "Verbunden"
  kMsgConnecting = 22,  // "Verbindungsaufbau..."
  kMsgOverwrite = 24,  // "Bestehende Parameter werden überschrieben. ..."
  kMsgJumperMismatch = 25,  // "Programmierung nicht möglich!|... Jumperstellungen ..."
  kMsgSerialDevice = 26,  // "Der Parametersatz des Gerätes mit der Serien-Nr.:"
  kMsgSerialSet = 27,  // "wird überschrieben mit dem zuvor ausgelesenen ..."
  kMsgContinueAnyway = 28,  // "Trotzdem fortfahren?"
  kMsgProgrammed = 29,  // "Parameter wurden übertragen."
  kMsgNotProgrammed = 30,  // "... Parameter wurden nicht übertragen."
  kMsgScanAddress = 32,  // "Aktuelle Adresse: "
  kMsgScanFinished = 33,  // "Suche abgeschlossen"
  kMsgScanColAddress = 34,  // "Adresse"
  kMsgScanColSerial = 35,  // "Ser. Num."
  kMsgScanColTag = 36,  // "Tag Num."
  kMsgScanColType = 37,  // "Typ"
  kMsgNoConfiguration = 40,  // "Keine Konfiguration geladen. Editieren nicht möglich."
  kMsgLevelRead = 41,  // "Zugriffsebene: Nur Lesen"
  kMsgLevelParam = 42,  // "Zugriffsebene: Parametrieren"
  kMsgLevelFull = 43,  // "Zugriffsebene: Voller Zugriff"
  kMsgCaptionError = 44,  // "Fehler"
  kMsgCaptionInfo = 45,  // "Information"
  kMsgCaptionQuestion = 46,  // "Frage"
  kMsgEndProgram = 50,  // "Programm beenden?"
  kMsgSaveCaption = 51,  // "Parameter speichern"
  kMsgSaveFileType = 52,  // "Parameterdatei"
  kMsgRestored = 53,  // "Parametersatz wiederhergestellt."
  kMsgConfigSaved = 54,  // "Konfiguration gespeichert."
  kMsgConfigInvalid = 55,  // "Konfigurationsdatei fehlerhaft oder nicht kompatibel."
  kMsgConfigLoaded = 56,  // "Konfigurationssatz geladen."
  kMsgExportCaption = 57,  // "Parameter exportieren"
  kMsgExportFileType = 58,  // "Export Datei"
  kMsgYes = 59,  // "Ja"
  kMsgNo = 60,  // "Nein"
  kMsgNoRestoreFile = 65,  // "Wiederherstellungsdatei nicht gefunden. ..."
  kMsgFileExists = 66,  // "Datei existiert bereit. Überschreiben?"
  kMsgFileNotReplaced = 67,  // "Datei kann nicht überschrieben werden. ..."
  kMsgOpenFileType = 69,  // "Parameterdatei"
  kMsgOpenCaption = 70,  // "Konfigurationsdatei laden"
  kMsgTrimNoConnection = 71,  // "Keine Verbindung. Kalibrierung abgebrochen."
  kMsgCalNoConnection = 72,  // "Keine Verbindung! Kalibrierung abgebrochen. ..."
  kMsgNoDevice = 73,  // "Gerät nicht angeschlossen. ..."
  kMsgParamsRead = 74,  // "Parameter ausgelesen"
  kMsgReadError = 75,  // "Fehler beim Auslesen! Bitte Verbindung prüfen."
  kMsgUnsavedChanges = 76,  // "Parameter wurden geändert und die Änderungen nicht gespeichert. ..."
  kMsgFileInvalid = 77,  // "Datei fehlerhaft. Parameter können nicht geladen werden."
  kMsgPortNotOpened = 78,  // "Serial Port kann nicht geöffnet werden. ..."
  kMsgCalAborted = 80,  // "Kalibrierung abgebrochen"
  kMsgCalCaptured = 81,  // "Kalibrierungsdaten erfasst."
  kMsgPassChangeCaption = 83,  // "Passwort ändern"
  kMsgPassCurrent = 84,  // "Aktuelles Passwort"
  kMsgPassNew = 85,  // "Neues Passwort"
  kMsgPassRepeat = 86,  // "Passwort Wiederholung"
  kMsgPassCancel = 87,  // "Abbrechen"
  kMsgPassChangeButton = 88,  // "Passwort ändern"
  kMsgPassChanged = 89,  // "Passwort geändert!"
  kMsgPassMismatch = 90,  // "Neues Passwort stimmt mit der Passwortwiederholung nicht überein!"
  kMsgPassWrong = 91,  // "Altes Passwort falsch!"
  kMsgDecimalsMoved = 93,  // "ACHTUNG! Mit einer Änderung der Kommaeinstellung ..."
  kMsgLoopOpen = 94,  // "Thermoelement loop not correctly closed. ..."
  kMsgCalMeasuring = 95,  // "Messung läuft..."
  kMsgCalCaption = 96,  // "Kalibrierung"
  kMsgCalCancel = 97,  // "Abbrechen"

  // Added messages, German only.
  kMsgDescriptionCut = 100,  // "Die Beschreibung ist länger, ..." %1 = its length in characters
  // Programming refused before anything was written: %1 device model, %2 model of the set.
  kMsgWrongModel = 101,  // "Programmierung nicht möglich!|Das angeschlossene Gerät ist ein %1, ..."
  // The line under kMsgDeviceUnknown when programming meets an unknown device: %1 device code,
  // %2 variant, %3 model of the set.
  kMsgProgUnknownDevice = 102,  // "Das angeschlossene Gerät wurde nicht erkannt ..."
  // The line under kMsgFirmwareUnsupported when programming meets unsupported firmware:
  // %1 firmware version, %2 device model.
  kMsgProgFirmware = 103,  // "Die Firmware-Version %1 des angeschlossenen Geräts (%2) ..."
  // A write failed after the first request had arrived: the device may be partly programmed.
  kMsgPartlyProgrammed = 104,  // "Übertragung unvollständig! ..."
  kMsgFailedStep = 105,  // "Abgebrochen bei: %1" %1 one of the steps below
  kMsgStepParamBlock = 106,  // "Parameterblock (Register %1 bis %2)" first and last register
  kMsgStepSerial = 107,  // "Seriennummer (Register %1 bis %2)" first and last register
  kMsgStepStore = 108,  // "Speicherbefehl (Register %1)"
  kMsgStepDescription = 109,  // "Beschreibung"
  // Why a port did not open; %1 = the port as "COMn (device file)".
  kMsgPortMissing = 110,  // "%1 ist nicht vorhanden: ..."
  kMsgPortPermission = 111,  // "Keine Berechtigung für %1. Zugriff haben ..." %2 = the group that gives access
  kMsgPortPermissionNoGroup = 112,  // "Keine Berechtigung für %1."
  kMsgPortBusy = 113,  // "%1 wird bereits von einem anderen Programm benutzt, ..."
  kMsgPortNotSerial = 114,  // "%1 ist keine serielle Schnittstelle."
  kMsgPortSettings = 115,  // "%1 nimmt die Schnittstelleneinstellungen (%2) nicht an." %2 e.g. "9600 Baud, 8E1"
  kMsgPortOther = 116,  // "%1 kann nicht geöffnet werden: %2" %2 = the system's error text
  kMsgPortUnmapped = 117,  // "Für %1 ist keine Gerätedatei eingerichtet." %1 = "COMn"
  // The device did not answer: %1 = port, %2 = Modbus address.
  kMsgNoAnswerAt = 118,  // "Keine Antwort vom Gerät mit Adresse %2 an %1."
  // An input calibration could not give the device its sensor type back: %1 = the sensor's name.
  kMsgCalModeLeft = 119,  // "Das Gerät ist noch im Kalibriermodus ..."
  // The line under it when the device's sensor type is remembered in the work directory.
  kMsgCalTypeRemembered = 120,  // "Der Sensortyp ist gespeichert: ..."
  // Question of a read that meets such a device: %1 model, %2 serial number, %3 the sensor's name.
  kMsgCalRestoreAsk = 121,  // "Die letzte Kalibrierung des Geräts %1 ..."
  // The release of a forced output got no good answer: %1 = port, %2 = Modbus address.
  kMsgOutputMayBeForced = 122,  // "Der Analogausgang des Gerätes mit Adresse %2 an %1 ..."
  // The trim page while the program has forced the output: %1 = the forced raw value.
  kMsgOutputForced = 123,  // "Analogausgang fest vorgegeben: Rohwert %1"
  // Why a network port did not connect; %1 = the port as "tcp:HOST:PORT".
  kMsgNetRefused = 124,  // "Die Verbindung zu %1 wurde abgelehnt: ..."
  kMsgNetUnreachable = 125,  // "%1 ist nicht erreichbar (%2). ..." %2 = the system's error text
  kMsgNetConnectTimeout = 126,  // "%1 antwortet nicht: keine Verbindung innerhalb von %2 ms. ..." %2 = connect time-out
  kMsgNetUnknownHost = 127,  // "Der Rechnername „%2“ von %1 ist unbekannt." %2 = the host name
  // A network port number whose entry is no network port name; %1 = the entry (may be empty).
  kMsgNetPortInvalid = 128,  // "„%1“ ist keine Netzwerkschnittstelle der Form ..."
  // The network port dialog (menu "Kommunikation"): menu item, captions, labels and buttons.
  kMsgNetPortsMenu = 129,  // "Netzwerkanschlüsse..."
  kMsgNetPortsCaption = 130,  // "Netzwerkanschlüsse"
  kMsgNetPortList = 131,  // "Eingerichtete Netzwerkanschlüsse"
  kMsgNetRemove = 132,  // "Entfernen"
  kMsgNetNewPort = 133,  // "Neuer Netzwerkanschluss"
  kMsgNetFraming = 134,  // "Übertragung"
  kMsgNetRtuOverTcp = 135,  // "RTU über TCP (transparentes Gateway)"
  kMsgNetModbusTcp = 136,  // "Modbus TCP (Modbus-Gateway)"
  kMsgNetHost = 137,  // "Host (Name oder IP-Adresse)"
  kMsgNetTcpPort = 138,  // "TCP-Port"
  kMsgNetAdd = 139,  // "Hinzufügen"
  kMsgNetTimeouts = 140,  // "Zeitüberschreitungen aller Netzwerkanschlüsse"
  kMsgNetConnectTimeoutLabel = 141,  // "Verbindungsaufbau"
  kMsgNetAnswerTimeoutLabel = 142,  // "Zuschlag auf die Antwortzeit"
  kMsgNetCancel = 143,  // "Abbrechen"
  // Why a network port was not added: %1 = what the user typed as host, or the port's name.
  kMsgNetHostEmpty = 144,  // "Bitte den Host des Gateways eingeben: ..."
  kMsgNetHostInvalid = 145,  // "„%1“ ist weder ein gültiger Hostname noch eine gültige IP-Adresse."
  kMsgNetTcpPortRange = 146,  // "Der TCP-Port muss eine Zahl von 1 bis 65535 sein."
  kMsgNetPortExists = 147,  // "Der Netzwerkanschluss %1 ist bereits eingerichtet."
  kMsgNetTableFull = 148,  // "Es können höchstens %1 Netzwerkanschlüsse eingerichtet werden."
  // The bus scan dialog's settings: range, time-out (0 shows "automatisch": the port's own) and pause.
  kMsgScanFrom = 234,  // "Von Adresse"
  kMsgScanTo = 235,  // "Bis Adresse"
  kMsgScanTimeout = 236,  // "Zeitüberschreitung (ms)"
  kMsgScanPause = 237,  // "Pause (ms)"
  kMsgScanTimeoutAuto = 238,  // "automatisch"
  // The report of a parameter set (commissioning sheet): menu item, preview, PDF, headings.
  kMsgReportMenu = 169,  // "Bericht..."
  kMsgReportTitle = 170,  // "Inbetriebnahmeprotokoll"
  kMsgReportPreview = 171,  // "Berichtsvorschau"
  kMsgReportSavePdf = 172,  // "Als PDF speichern..."
  kMsgReportSaveCaption = 173,  // "Bericht als PDF speichern"
  kMsgReportFileType = 174,  // "PDF-Dokument"
  kMsgReportDate = 175,  // "Datum"
  kMsgReportColParam = 176,  // "Parameter"
  kMsgReportColValue = 177,  // "Wert"
  kMsgReportColUnit = 178,  // "Einheit"
  kMsgReportColRaw = 179,  // "Rohwert"
  kMsgReportPageOf = 180,  // "Seite %1 von %2" %1 this page, %2 the number of pages
  kMsgReportDevice = 181,  // "Gerät"
  kMsgReportSaved = 182,  // "Bericht gespeichert."
  kMsgReportChecked = 183,  // "Geprüft (Datum, Name, Unterschrift)"
  // The trend window (menu "Kommunikation"): menu item, caption, chart, recording of the values.
  kMsgTrendMenu = 214,  // "Trend..."
  kMsgTrendCaption = 215,  // "Trend der Online-Werte"
  kMsgTrendStart = 216,  // "Aufzeichnung starten"
  kMsgTrendStop = 217,  // "Aufzeichnung stoppen"
  kMsgTrendMeasured = 218,  // "Messwert"
  kMsgTrendOutput = 219,  // "Ausgang"
  kMsgTrendAlarmMin = 220,  // "Alarm %1 (MIN)" %1 = alarm number
  kMsgTrendAlarmMax = 221,  // "Alarm %1 (MAX)"
  kMsgTrendTime = 222,  // "Uhrzeit"
  kMsgTrendIdle = 223,  // "Keine Aufzeichnung"
  kMsgTrendRecording = 224,  // "Aufzeichnung in %1: %2 Zeilen" %1 file, %2 rows
  kMsgTrendStopped = 225,  // "Aufzeichnung beendet: %1, %2 Zeilen"
  kMsgTrendSaveTitle = 226,  // "Aufzeichnung speichern unter"
  kMsgTrendFilter = 227,  // "CSV-Dateien"
  kMsgTrendCreateFailed = 228,  // "Die Datei %1 kann nicht angelegt werden: %2" %2 = the system's error text
  kMsgTrendWriteFailed = 229,  // "Die Aufzeichnung wurde beendet: ..." %1 file, %2 reason, %3 rows kept
  kMsgTrendFileRemoved = 230,  // "Die Aufzeichnung wurde beendet: die Datei %1 ..." %2 rows
  kMsgTrendNoValues = 231,  // "Noch keine Messwerte: sie erscheinen, sobald ..."
  // The traffic monitor (menu "Kommunikation"): menu item, caption, buttons, column titles.
  kMsgTrafficMenu = 189,  // "Datenverkehr..."
  kMsgTrafficCaption = 190,  // "Datenverkehr"
  kMsgTrafficPause = 191,  // "Anhalten"
  kMsgTrafficResume = 192,  // "Fortsetzen"
  kMsgTrafficClear = 193,  // "Leeren"
  kMsgTrafficSave = 194,  // "Speichern..."
  kMsgTrafficTime = 195,  // "Zeit"
  kMsgTrafficDirection = 196,  // "Richtung"
  kMsgTrafficBytes = 197,  // "Bytes"
  kMsgTrafficContent = 198,  // "Inhalt"
  kMsgTrafficResult = 199,  // "Ergebnis"
  // Directions of a row (after the arrows "→" and "←").
  kMsgTrafficRequest = 200,  // "Anfrage"
  kMsgTrafficAnswer = 201,  // "Antwort"
  // How an exchange ended, and the counters of the window.
  kMsgTrafficOk = 202,  // "ok"
  kMsgTrafficTimeout = 203,  // "Zeitüberschreitung"
  kMsgTrafficCrcError = 204,  // "CRC-Fehler"
  kMsgTrafficException = 205,  // "Ausnahme"
  kMsgTrafficDiscarded = 206,  // "verworfene Bytes"
  kMsgTrafficPortLost = 207,  // "Schnittstelle verloren"
  kMsgTrafficBadFrame = 208,  // "ungültiger Rahmen"
  kMsgTrafficNotSent = 209,  // "nicht gesendet"
  // What a frame says: %1 slave address, %2 function code; %1 first register, %2 registers;
  // %1 exception code.
  kMsgTrafficAddrFunc = 210,  // "Adr. %1, Fkt. %2"
  kMsgTrafficRegs = 211,  // "Reg. %1, Anz. %2"
  kMsgTrafficExceptionCode = 212,  // "Ausnahmecode %1"
  // Entries the log overwrote before the window took them; %1 = their number.
  kMsgTrafficLost = 213,  // "%1 Einträge nicht angezeigt: der Verkehr war schneller als die Anzeige"
  // The comparison of the window's set with a file, the device or the restore point.
  kMsgCmpSaveCaption = 149,  // "Vergleich als CSV speichern" (title of the save dialog)
  kMsgCmpFileMenu = 150,  // "Vergleichen mit Datei..."
  kMsgCmpDeviceMenu = 151,  // "Vergleichen mit Gerät"
  kMsgCmpRestoreMenu = 152,  // "Vergleichen mit Wiederherstellungspunkt"
  kMsgCmpCaption = 153,  // "Vergleich"
  kMsgCmpParam = 154,  // "Parameter" (column)
  kMsgCmpWindow = 155,  // "Fenster" (column: the set in the main window)
  kMsgCmpFile = 156,  // "Datei %1" (column: %1 = file name)
  kMsgCmpDevice = 157,  // "Gerät" (column)
  kMsgCmpRestorePoint = 158,  // "Wiederherstellungspunkt" (column)
  kMsgCmpCountMany = 159,  // "%1 Parameter unterscheiden sich."
  kMsgCmpCountOne = 160,  // "1 Parameter unterscheidet sich."
  kMsgCmpEqual = 161,  // "Die Parametersätze sind gleich."
  kMsgCmpSaveCsv = 162,  // "Als CSV speichern..."
  kMsgCmpClose = 163,  // "Schließen"
  kMsgCmpMissing = 164,  // "(nicht vorhanden)"
  kMsgCmpTopPage = 165,  // "Gerätedaten": the lines above the first page
  kMsgCmpNoRestorePoint = 166,  // "Für den %1 mit der Seriennummer %2 gibt es keinen ..."
  kMsgCmpNoSerial = 167,  // "Der Parametersatz im Fenster hat keine Seriennummer; ..."
  kMsgCmpPage = 168,  // "Seite" (column of the saved list)
  // What the main window says under the port box when the list is empty or a serial device does
  // not open, and the tooltip of each port in the list.
  kMsgPortHintNone = 239,  // "Keine seriellen Schnittstellen gefunden"
  kMsgPortHintPermission = 240,  // "Keine Berechtigung für %1 – ..." %1 device files, %2 the group
  kMsgPortHintPermissionNoGroup = 241,  // "Keine Berechtigung für %1 – ..." %1 device files
  kMsgPortHintBusy = 242,  // "%1 wird von einem anderen Programm benutzt"
  kMsgPortHintBusyMany = 243,  // "%1 werden von anderen Programmen benutzt"
  kMsgPortHintMore = 244,  // "%1 und %2 weitere" %1 the first device files, %2 how many more
  kMsgPortItemTip = 245,  // "%1: %2" %1 = "COMn", %2 = device file
  kMsgPortItemTipById = 246,  // "%1: %2 (%3)" %3 = the stable /dev/serial/by-id names
  // The help window with the manual shipped in the program.
  kMsgHelpMenu = 251,  // "Hilfe" (item of the Info menu)
  kMsgHelpCaption = 252,  // "Hilfe" (window title)
  kMsgHelpClose = 253,  // "Schließen"
  kMsgHelpContents = 254,  // "Inhalt" (back to the index)
  kMsgHelpBack = 255,  // "Zurück"
  kMsgHelpMissing = 256,  // "Das Handbuch ist im Programm nicht enthalten."
};

}  // namespace kvl
