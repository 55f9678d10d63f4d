<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR">
<context>
    <name>ConfigWin</name>
    <message>
        <source>Load Logo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.bmp)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Copy File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 successfully copied.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Application Settings and Preferences</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>All Fibers</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Per Fiber</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Template</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logo</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defect Overlay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate Reports Automatically</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PDF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>HTML</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Clear Images (Users/Public/GlintraxAPEX/cache) on Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Include Inspection Details in RESTAPI Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Continuous Auto-Focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Display</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Small</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Medium</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Large</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Language</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ROI Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crosshair Color</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate XML File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate Json File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Generate Burrower Files</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exposure Sweep</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Increment (us)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images/cycle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cycles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drive Letter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Map</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remote Drives:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>UnMap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DataBaseSetup</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connection</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Get Databases</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Host address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Port Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Username</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DatabaseWin</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database Record Management</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Using ... database:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Using %1 database: %2</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Dialog</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>DutSetupWin</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Script Setup</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>File</source>
        <translation>Fichier</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Ouvrir l&apos;image</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Paramètres</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Caméra</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analyse</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Aide</translation>
    </message>
    <message>
        <source>Please wait while camera tries to initialize</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GlintraxAPEX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fit In View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Center</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zoom Window</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Draw</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Circle</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Line</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scribble</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Text</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Region of Interest</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X-Axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y-Axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z-Axis</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Height</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reset</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Testing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exiting Application</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The program is closing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.bmp *.tif)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Test Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Report Files (*.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load File Set</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.bmp *.tif *.HI *.LO)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Overlay File</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Files (*.xml *.json)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgrade Failed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No firmware package to install</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analyzing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot analyze image with depth greater than 8 bit.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min Distance (mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flip Mirror - %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FPS: %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Load</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DUT</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MiniMap</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Images</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Low Mag</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Live Stream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>About</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microscope</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>3D View</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FPS: 0</source>
        <translation type="unfinished"></translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation type="unfinished">
            <numerusform></numerusform>
            <numerusform></numerusform>
        </translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>File not written</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The disk is full. These files could not be written:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>These files could not be written:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>An earlier file of the same name is kept as it was.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Area (um)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diameter (um)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CenterX (um)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CenterY (um)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Min Radius (um)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Max Radius (um)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Width (um)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length (um)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>IntersectsCore</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DUT Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Auto Exposure</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gain (db)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Image Decimated</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Crosshair</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AutoFocus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>AutoFocus/Analyze</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motor Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Step Size</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed (RPM) </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Flip Mirror - 10x</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Axial Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ring Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Magnification</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fiber</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MPO Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>MetaData</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Device Under Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Customer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Tester ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Part Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connector/Fiber/Port</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Station</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Notes</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Pan</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focus</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zone</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source># Defects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PASS/FAIL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source># Scratches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connector</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scratches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Details</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start test
not in live mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not print</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Print Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%1 printed</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Report</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No report was written: no report template is loaded.
Templates are the HTML files in %1; choose one under Settings, Template.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>The motion controller at %1:%2 does not answer</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not connect to motor</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not connect to camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Locating the fiber</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motion Controller</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cannot start test
the motion controller is not connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Autofocus failed (%1)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No image from the camera</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Focusing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Capturing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Overlay</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save As Image</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Save Test</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Work Flow</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Result Table</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>LiveStream</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Gain</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Drawing</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FullScreen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Split Screen</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Please wait for 3D image to load.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Position: (%1,%2,%3)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting the microscope</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Starting the microscope, please wait ...</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MetaDataWin</name>
    <message>
        <source>EXIF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exif MetaData</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Property</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Value</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MicroscopeWin</name>
    <message>
        <source>Microscope Settings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Model 1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Microscope</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Upgrade Firmware</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2.0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>PC Address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Status</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Re-Connect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diagnostic Logs</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Download</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Version %1 available</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Connected</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installation started ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installation complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Installing %1 % complete</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Downloaded files %1</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>MotorControlWin</name>
    <message>
        <source>Motor Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X = 0.00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Input Step Size:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed Table Initialization</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Speed (RPM)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Distance (mm)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Minimum Move</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1000</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0.14563</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y = 0.00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z = 0.00</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Coarse</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Medium</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>100</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0.01248</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0.0007</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>10x</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Axial Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Power</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>%</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OFF</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>2x</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ring Light</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>X = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Y = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Z = %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>ON</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ProfileWin</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>FileName</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zones</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zone Name:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Color:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inner Diameter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>um</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Outer Diameter:</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Defects</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Fail if more than </source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>0</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scratches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Add</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Remove</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Update</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cladding Diamerter (um):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>125</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Core Diamerter (um):</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Single Mode (9.0)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multi Mode (50.0)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Multi Mode (62.5)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find Scratches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Find Dark Scratches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Sensitivity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Dirt</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Chip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Ferrule</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scratch</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Select Color</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>ReportsWin</name>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Reports</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Claddings</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Particles</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Scratches</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Feature ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Cladding ID</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Type</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Zone Name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Area (um)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Diameter (um)</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CenterX</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>CenterY</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Length (um)</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>StartupWin</name>
    <message>
        <source>Profiles</source>
        <translation>Profils</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Rapports</translation>
    </message>
    <message>
        <source>Instrument Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Configuration Setup</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DUT Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test Results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Using SQL
database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Motor
Control</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Access Level</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Logged in as User</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>DUT AWARE Mode</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Start new test script</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Using SQ
database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Enter Supervisor Password</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Form</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>GlintraxAPEX</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>VerdictBanner</name>
    <message>
        <source>TEST PASS</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TEST FAIL</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>TEST %1</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inspection Error
Check Configuration</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Instrument link lost: %1
Trying again ...</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Inspection Error
Reinsert tip</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>SCPI Connection Error</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No Tip Attached</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid results</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Test aborted</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unit has stopped working
Reboot device</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>cDatabase</name>
    <message>
        <source>Invalid host address</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Could not ping host machine</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Unknown database</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid database name</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Error querying database revision</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>cTrace</name>
    <message>
        <source>Could not write trace to file</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>cTraces</name>
    <message>
        <source>Traces</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No reference trace, need to scan a reference trace.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid trace index</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>talFastPlot</name>
    <message>
        <source>Frequency</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source># of Pixels</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>talMessageBox</name>
    <message>
        <source>Cancel</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Exit</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>OK</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>No</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Yes</source>
        <translation type="unfinished"></translation>
    </message>
</context>
<context>
    <name>wKeyboard</name>
    <message>
        <source>Must be a valid number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Must be a valid positive number.</source>
        <translation type="unfinished"></translation>
    </message>
    <message>
        <source>Invalid IP Address.</source>
        <translation type="unfinished"></translation>
    </message>
</context>
</TS>
