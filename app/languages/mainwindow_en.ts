<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_US">
<context>
    <name>ConfigWin</name>
    <message>
        <source>Load Logo</source>
        <translation>Load Logo</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.bmp)</source>
        <translation>Image Files (*.png *.jpg *.bmp)</translation>
    </message>
    <message>
        <source>Copy File</source>
        <translation>Copy File</translation>
    </message>
    <message>
        <source>%1 successfully copied.</source>
        <translation>%1 successfully copied.</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Application Settings and Preferences</source>
        <translation>Application Settings and Preferences</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>Report Type</source>
        <translation>Report Type</translation>
    </message>
    <message>
        <source>All Fibers</source>
        <translation>All Fibers</translation>
    </message>
    <message>
        <source>Per Fiber</source>
        <translation>Per Fiber</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>Logo</source>
        <translation>Logo</translation>
    </message>
    <message>
        <source>Defect Overlay</source>
        <translation>Defect Overlay</translation>
    </message>
    <message>
        <source>Generate Reports Automatically</source>
        <translation>Generate Reports Automatically</translation>
    </message>
    <message>
        <source>File Type</source>
        <translation>File Type</translation>
    </message>
    <message>
        <source>PDF</source>
        <translation>PDF</translation>
    </message>
    <message>
        <source>HTML</source>
        <translation>HTML</translation>
    </message>
    <message>
        <source>Test Results</source>
        <translation>Test Results</translation>
    </message>
    <message>
        <source>Clear Images (Users/Public/GlintraxAPEX/cache) on Exit</source>
        <translation>Clear Images (Users/Public/GlintraxAPEX/cache) on Exit</translation>
    </message>
    <message>
        <source>Include Inspection Details in RESTAPI Results</source>
        <translation>Include Inspection Details in RESTAPI Results</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Continuous Auto-Focus</source>
        <translation>Continuous Auto-Focus</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Display</translation>
    </message>
    <message>
        <source>Font Size</source>
        <translation>Font Size</translation>
    </message>
    <message>
        <source>Small</source>
        <translation>Small</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>Large</source>
        <translation>Large</translation>
    </message>
    <message>
        <source>Date/Time</source>
        <translation>Date/Time</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>ROI Color</source>
        <translation>ROI Color</translation>
    </message>
    <message>
        <source>Crosshair Color</source>
        <translation>Crosshair Color</translation>
    </message>
    <message>
        <source>Generate XML File</source>
        <translation>Generate XML File</translation>
    </message>
    <message>
        <source>Generate Json File</source>
        <translation>Generate Json File</translation>
    </message>
    <message>
        <source>Generate Burrower Files</source>
        <translation>Generate Burrower Files</translation>
    </message>
    <message>
        <source>Exposure Sweep</source>
        <translation>Exposure Sweep</translation>
    </message>
    <message>
        <source>Increment (us)</source>
        <translation>Increment (us)</translation>
    </message>
    <message>
        <source>Images/cycle</source>
        <translation>Images/cycle</translation>
    </message>
    <message>
        <source>Cycles</source>
        <translation>Cycles</translation>
    </message>
    <message>
        <source>Remote</source>
        <translation>Remote</translation>
    </message>
    <message>
        <source>Drive Letter:</source>
        <translation>Drive Letter:</translation>
    </message>
    <message>
        <source>Map</source>
        <translation>Map</translation>
    </message>
    <message>
        <source>Remote Drives:</source>
        <translation>Remote Drives:</translation>
    </message>
    <message>
        <source>UnMap</source>
        <translation>UnMap</translation>
    </message>
    <message>
        <source>Refresh</source>
        <translation>Refresh</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>Test</translation>
    </message>
</context>
<context>
    <name>DataBaseSetup</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Database Connection</source>
        <translation>Database Connection</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>Connection</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Get Databases</source>
        <translation>Get Databases</translation>
    </message>
    <message>
        <source>File Name</source>
        <translation>File Name</translation>
    </message>
    <message>
        <source>Enter Host address</source>
        <translation>Enter Host address</translation>
    </message>
    <message>
        <source>Enter Port Number</source>
        <translation>Enter Port Number</translation>
    </message>
    <message>
        <source>Enter Username</source>
        <translation>Enter Username</translation>
    </message>
    <message>
        <source>Enter Password</source>
        <translation>Enter Password</translation>
    </message>
</context>
<context>
    <name>DatabaseWin</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Database Record Management</source>
        <translation>Database Record Management</translation>
    </message>
    <message>
        <source>Using ... database:</source>
        <translation>Using ... database:</translation>
    </message>
    <message>
        <source>Using %1 database: %2</source>
        <translation>Using %1 database: %2</translation>
    </message>
</context>
<context>
    <name>Dialog</name>
    <message>
        <source>Dialog</source>
        <translation>Dialog</translation>
    </message>
</context>
<context>
    <name>DutSetupWin</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Test Script Setup</source>
        <translation>Test Script Setup</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>GlintraxAPEX</source>
        <translation>GlintraxAPEX</translation>
    </message>
    <message>
        <source>File</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Open Image</translation>
    </message>
    <message>
        <source>Open Overlay</source>
        <translation>Open Overlay</translation>
    </message>
    <message>
        <source>Save Image</source>
        <translation>Save Image</translation>
    </message>
    <message>
        <source>Save As Image</source>
        <translation>Save As Image</translation>
    </message>
    <message>
        <source>View</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Full Screen</source>
        <translation>Full Screen</translation>
    </message>
    <message>
        <source>Instrument</source>
        <translation>Instrument</translation>
    </message>
    <message>
        <source>DUT</source>
        <translation>DUT</translation>
    </message>
    <message>
        <source>MiniMap</source>
        <translation>MiniMap</translation>
    </message>
    <message>
        <source>Images</source>
        <translation>Images</translation>
    </message>
    <message>
        <source>Low Mag</source>
        <translation>Low Mag</translation>
    </message>
    <message>
        <source>Results</source>
        <translation>Results</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>Help</translation>
    </message>
    <message>
        <source>About</source>
        <translation>About</translation>
    </message>
    <message>
        <source>Overlay</source>
        <translation>Overlay</translation>
    </message>
    <message>
        <source>Save Test</source>
        <translation>Save Test</translation>
    </message>
    <message>
        <source>3D View</source>
        <translation>3D View</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>Work Flow</source>
        <translation>Work Flow</translation>
    </message>
    <message>
        <source>Result Table</source>
        <translation>Result Table</translation>
    </message>
    <message>
        <source>DUT Mode</source>
        <translation>DUT Mode</translation>
    </message>
    <message>
        <source>LiveStream</source>
        <translation>LiveStream</translation>
    </message>
    <message>
        <source>Camera</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>Analysis</source>
        <translation>Analysis</translation>
    </message>
    <message>
        <source>Auto Exposure</source>
        <translation>Auto Exposure</translation>
    </message>
    <message>
        <source>Gain</source>
        <translation>Gain</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Zone</source>
        <translation>Zone</translation>
    </message>
    <message>
        <source># Defects</source>
        <translation># Defects</translation>
    </message>
    <message>
        <source>PASS/FAIL</source>
        <translation>PASS/FAIL</translation>
    </message>
    <message>
        <source># Scratches</source>
        <translation># Scratches</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Area (um)</source>
        <translation>Area (um)</translation>
    </message>
    <message>
        <source>Diameter (um)</source>
        <translation>Diameter (um)</translation>
    </message>
    <message>
        <source>CenterX (um)</source>
        <translation>CenterX (um)</translation>
    </message>
    <message>
        <source>CenterY (um)</source>
        <translation>CenterY (um)</translation>
    </message>
    <message>
        <source>Min Radius (um)</source>
        <translation>Min Radius (um)</translation>
    </message>
    <message>
        <source>Max Radius (um)</source>
        <translation>Max Radius (um)</translation>
    </message>
    <message>
        <source>Width (um)</source>
        <translation>Width (um)</translation>
    </message>
    <message>
        <source>Length (um)</source>
        <translation>Length (um)</translation>
    </message>
    <message>
        <source>IntersectsCore</source>
        <translation>IntersectsCore</translation>
    </message>
    <message>
        <source>Fit In View</source>
        <translation>Fit In View</translation>
    </message>
    <message>
        <source>Center</source>
        <translation>Center</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>Zoom In</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>Zoom Out</translation>
    </message>
    <message>
        <source>Zoom Window</source>
        <translation>Zoom Window</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>Rectangle</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Circle</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Scribble</source>
        <translation>Scribble</translation>
    </message>
    <message>
        <source>Text</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Region of Interest</source>
        <translation>Region of Interest</translation>
    </message>
    <message>
        <source>Drawing</source>
        <translation>Drawing</translation>
    </message>
    <message>
        <source>Fiber</source>
        <translation>Fiber</translation>
    </message>
    <message>
        <source>Analyze</source>
        <translation>Analyze</translation>
    </message>
    <message>
        <source>FullScreen</source>
        <translation>FullScreen</translation>
    </message>
    <message>
        <source>Split Screen</source>
        <translation>Split Screen</translation>
    </message>
    <message>
        <source>FPS: 0</source>
        <translation>FPS: 0</translation>
    </message>
    <message>
        <source>Please wait while camera tries to initialize</source>
        <translation>Please wait while camera tries to initialize</translation>
    </message>
    <message>
        <source>Snapshot</source>
        <translation>Snapshot</translation>
    </message>
    <message>
        <source>Zoom</source>
        <translation>Zoom</translation>
    </message>
    <message>
        <source>Draw</source>
        <translation>Draw</translation>
    </message>
    <message>
        <source>X-Axis</source>
        <translation>X-Axis</translation>
    </message>
    <message>
        <source>Y-Axis</source>
        <translation>Y-Axis</translation>
    </message>
    <message>
        <source>Z-Axis</source>
        <translation>Z-Axis</translation>
    </message>
    <message>
        <source>Height</source>
        <translation>Height</translation>
    </message>
    <message>
        <source>Start Test</source>
        <translation>Start Test</translation>
    </message>
    <message>
        <source>Testing</source>
        <translation>Testing</translation>
    </message>
    <message>
        <source>Exiting Application</source>
        <translation>Exiting Application</translation>
    </message>
    <message>
        <source>Are you sure you want to exit?</source>
        <translation>Are you sure you want to exit?</translation>
    </message>
    <message>
        <source>The program is closing</source>
        <translation>The program is closing</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.bmp *.tif)</source>
        <translation>Image Files (*.png *.jpg *.bmp *.tif)</translation>
    </message>
    <message>
        <source>Save Test Results</source>
        <translation>Save Test Results</translation>
    </message>
    <message>
        <source>Test Report Files (*.json)</source>
        <translation>Test Report Files (*.json)</translation>
    </message>
    <message>
        <source>Load File Set</source>
        <translation>Load File Set</translation>
    </message>
    <message>
        <source>Load Image</source>
        <translation>Load Image</translation>
    </message>
    <message>
        <source>Image Files (*.png *.jpg *.bmp *.tif *.HI *.LO)</source>
        <translation>Image Files (*.png *.jpg *.bmp *.tif *.HI *.LO)</translation>
    </message>
    <message>
        <source>Open Overlay File</source>
        <translation>Open Overlay File</translation>
    </message>
    <message>
        <source>Image Files (*.xml *.json)</source>
        <translation>Image Files (*.xml *.json)</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Upgrade Failed</source>
        <translation>Upgrade Failed</translation>
    </message>
    <message>
        <source>Instrument disconnected</source>
        <translation>Instrument disconnected</translation>
    </message>
    <message>
        <source>No firmware package to install</source>
        <translation>No firmware package to install</translation>
    </message>
    <message>
        <source>Analyzing</source>
        <translation>Analyzing</translation>
    </message>
    <message>
        <source>Cannot analyze image with depth greater than 8 bit.</source>
        <translation>Cannot analyze image with depth greater than 8 bit.</translation>
    </message>
    <message>
        <source>Min Distance (mm)</source>
        <translation>Min Distance (mm)</translation>
    </message>
    <message>
        <source>Flip Mirror - %1</source>
        <translation>Flip Mirror - %1</translation>
    </message>
    <message>
        <source>FPS: %1</source>
        <translation>FPS: %1</translation>
    </message>
    <message>
        <source>Load</source>
        <translation>Load</translation>
    </message>
    <message>
        <source>Save</source>
        <translation>Save</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>Save As</translation>
    </message>
    <message>
        <source>Live Stream</source>
        <translation>Live Stream</translation>
    </message>
    <message>
        <source>Toolbar</source>
        <translation>Toolbar</translation>
    </message>
    <message>
        <source>Microscope</source>
        <translation>Microscope</translation>
    </message>
    <message numerus="yes">
        <source>and %n more</source>
        <translation>
            <numerusform>and %n more</numerusform>
            <numerusform>and %n more</numerusform>
        </translation>
    </message>
    <message>
        <source>Disk full</source>
        <translation>Disk full</translation>
    </message>
    <message>
        <source>File not written</source>
        <translation>File not written</translation>
    </message>
    <message>
        <source>The disk is full. These files could not be written:</source>
        <translation>The disk is full. These files could not be written:</translation>
    </message>
    <message>
        <source>These files could not be written:</source>
        <translation>These files could not be written:</translation>
    </message>
    <message>
        <source>An earlier file of the same name is kept as it was.</source>
        <translation>An earlier file of the same name is kept as it was.</translation>
    </message>
    <message>
        <source>Instrument Mode</source>
        <translation>Instrument Mode</translation>
    </message>
    <message>
        <source>Gain (db)</source>
        <translation>Gain (db)</translation>
    </message>
    <message>
        <source>Image Decimated</source>
        <translation>Image Decimated</translation>
    </message>
    <message>
        <source>Crosshair</source>
        <translation>Crosshair</translation>
    </message>
    <message>
        <source>AutoFocus</source>
        <translation>AutoFocus</translation>
    </message>
    <message>
        <source>AutoFocus/Analyze</source>
        <translation>AutoFocus/Analyze</translation>
    </message>
    <message>
        <source>Motor Control</source>
        <translation>Motor Control</translation>
    </message>
    <message>
        <source>Step Size</source>
        <translation>Step Size</translation>
    </message>
    <message>
        <source>Speed (RPM) </source>
        <translation>Speed (RPM) </translation>
    </message>
    <message>
        <source>Flip Mirror - 10x</source>
        <translation>Flip Mirror - 10x</translation>
    </message>
    <message>
        <source>Axial Light</source>
        <translation>Axial Light</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>Ring Light</source>
        <translation>Ring Light</translation>
    </message>
    <message>
        <source>Magnification</source>
        <translation>Magnification</translation>
    </message>
    <message>
        <source>MPO Type</source>
        <translation>MPO Type</translation>
    </message>
    <message>
        <source>MetaData</source>
        <translation>MetaData</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Profiles</translation>
    </message>
    <message>
        <source>Device Under Test</source>
        <translation>Device Under Test</translation>
    </message>
    <message>
        <source>Customer</source>
        <translation>Customer</translation>
    </message>
    <message>
        <source>Tester ID</source>
        <translation>Tester ID</translation>
    </message>
    <message>
        <source>Part Number</source>
        <translation>Part Number</translation>
    </message>
    <message>
        <source>Serial Number</source>
        <translation>Serial Number</translation>
    </message>
    <message>
        <source>Connector/Fiber/Port</source>
        <translation>Connector/Fiber/Port</translation>
    </message>
    <message>
        <source>Station</source>
        <translation>Station</translation>
    </message>
    <message>
        <source>Notes</source>
        <translation>Notes</translation>
    </message>
    <message>
        <source>Pan</source>
        <translation>Pan</translation>
    </message>
    <message>
        <source>Focus</source>
        <translation>Focus</translation>
    </message>
    <message>
        <source>Connector</source>
        <translation>Connector</translation>
    </message>
    <message>
        <source>Defects</source>
        <translation>Defects</translation>
    </message>
    <message>
        <source>Scratches</source>
        <translation>Scratches</translation>
    </message>
    <message>
        <source>Details</source>
        <translation>Details</translation>
    </message>
    <message>
        <source>Cannot start test
not in live mode</source>
        <translation>Cannot start test
not in live mode</translation>
    </message>
    <message>
        <source>Could not print</source>
        <translation>Could not print</translation>
    </message>
    <message>
        <source>Print Report</source>
        <translation>Print Report</translation>
    </message>
    <message>
        <source>%1 printed</source>
        <translation>%1 printed</translation>
    </message>
    <message>
        <source>Report</source>
        <translation>Report</translation>
    </message>
    <message>
        <source>No report was written: no report template is loaded.
Templates are the HTML files in %1; choose one under Settings, Template.</source>
        <translation>No report was written: no report template is loaded.
Templates are the HTML files in %1; choose one under Settings, Template.</translation>
    </message>
    <message>
        <source>The motion controller at %1:%2 does not answer</source>
        <translation>The motion controller at %1:%2 does not answer</translation>
    </message>
    <message>
        <source>Could not connect to motor</source>
        <translation>Could not connect to motor</translation>
    </message>
    <message>
        <source>Could not connect to camera</source>
        <translation>Could not connect to camera</translation>
    </message>
    <message>
        <source>Locating the fiber</source>
        <translation>Locating the fiber</translation>
    </message>
    <message>
        <source>Motion Controller</source>
        <translation>Motion Controller</translation>
    </message>
    <message>
        <source>Cannot start test
the motion controller is not connected</source>
        <translation>Cannot start test
the motion controller is not connected</translation>
    </message>
    <message>
        <source>Autofocus failed (%1)</source>
        <translation>Autofocus failed (%1)</translation>
    </message>
    <message>
        <source>No image from the camera</source>
        <translation>No image from the camera</translation>
    </message>
    <message>
        <source>Focusing</source>
        <translation>Focusing</translation>
    </message>
    <message>
        <source>Capturing</source>
        <translation>Capturing</translation>
    </message>
    <message>
        <source>Please wait for 3D image to load.</source>
        <translation>Please wait for 3D image to load.</translation>
    </message>
    <message>
        <source>Position: (%1,%2,%3)</source>
        <translation>Position: (%1,%2,%3)</translation>
    </message>
    <message>
        <source>Starting the microscope</source>
        <translation>Starting the microscope</translation>
    </message>
    <message>
        <source>Starting the microscope, please wait ...</source>
        <translation>Starting the microscope, please wait ...</translation>
    </message>
</context>
<context>
    <name>MetaDataWin</name>
    <message>
        <source>EXIF</source>
        <translation>EXIF</translation>
    </message>
    <message>
        <source>Exif MetaData</source>
        <translation>Exif MetaData</translation>
    </message>
    <message>
        <source>Property</source>
        <translation>Property</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>MicroscopeWin</name>
    <message>
        <source>Microscope Settings</source>
        <translation>Microscope Settings</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Model 1</source>
        <translation>Model 1</translation>
    </message>
    <message>
        <source>Microscope</source>
        <translation>Microscope</translation>
    </message>
    <message>
        <source>Software Version</source>
        <translation>Software Version</translation>
    </message>
    <message>
        <source>1.0</source>
        <translation>1.0</translation>
    </message>
    <message>
        <source>Upgrade Firmware</source>
        <translation>Upgrade Firmware</translation>
    </message>
    <message>
        <source>2.0</source>
        <translation>2.0</translation>
    </message>
    <message>
        <source>PC Address</source>
        <translation>PC Address</translation>
    </message>
    <message>
        <source>Status</source>
        <translation>Status</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Re-Connect</source>
        <translation>Re-Connect</translation>
    </message>
    <message>
        <source>Diagnostic Logs</source>
        <translation>Diagnostic Logs</translation>
    </message>
    <message>
        <source>Download</source>
        <translation>Download</translation>
    </message>
    <message>
        <source>Open Source Licenses</source>
        <translation>Open Source Licenses</translation>
    </message>
    <message>
        <source>Version %1 available</source>
        <translation>Version %1 available</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
    <message>
        <source>Installation started ...</source>
        <translation>Installation started ...</translation>
    </message>
    <message>
        <source>Installation complete</source>
        <translation>Installation complete</translation>
    </message>
    <message>
        <source>Installing %1 % complete</source>
        <translation>Installing %1 % complete</translation>
    </message>
    <message>
        <source>Downloaded files %1</source>
        <translation>Downloaded files %1</translation>
    </message>
</context>
<context>
    <name>MotorControlWin</name>
    <message>
        <source>Motor Control</source>
        <translation>Motor Control</translation>
    </message>
    <message>
        <source>Reconnect</source>
        <translation>Reconnect</translation>
    </message>
    <message>
        <source>X = 0.00</source>
        <translation>X = 0.00</translation>
    </message>
    <message>
        <source>Input Step Size:</source>
        <translation>Input Step Size:</translation>
    </message>
    <message>
        <source>Speed Table Initialization</source>
        <translation>Speed Table Initialization</translation>
    </message>
    <message>
        <source>Speed (RPM)</source>
        <translation>Speed (RPM)</translation>
    </message>
    <message>
        <source>Distance (mm)</source>
        <translation>Distance (mm)</translation>
    </message>
    <message>
        <source>Minimum Move</source>
        <translation>Minimum Move</translation>
    </message>
    <message>
        <source>1000</source>
        <translation>1000</translation>
    </message>
    <message>
        <source>0.14563</source>
        <translation>0.14563</translation>
    </message>
    <message>
        <source>Y = 0.00</source>
        <translation>Y = 0.00</translation>
    </message>
    <message>
        <source>Z = 0.00</source>
        <translation>Z = 0.00</translation>
    </message>
    <message>
        <source>Coarse</source>
        <translation>Coarse</translation>
    </message>
    <message>
        <source>Medium</source>
        <translation>Medium</translation>
    </message>
    <message>
        <source>100</source>
        <translation>100</translation>
    </message>
    <message>
        <source>0.01248</source>
        <translation>0.01248</translation>
    </message>
    <message>
        <source>Fine</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>10</source>
        <translation>10</translation>
    </message>
    <message>
        <source>0.0007</source>
        <translation>0.0007</translation>
    </message>
    <message>
        <source>10x</source>
        <translation>10x</translation>
    </message>
    <message>
        <source>Axial Light</source>
        <translation>Axial Light</translation>
    </message>
    <message>
        <source>Power</source>
        <translation>Power</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>%</source>
        <translation>%</translation>
    </message>
    <message>
        <source>OFF</source>
        <translation>OFF</translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation>Intensity</translation>
    </message>
    <message>
        <source>2x</source>
        <translation>2x</translation>
    </message>
    <message>
        <source>Ring Light</source>
        <translation>Ring Light</translation>
    </message>
    <message>
        <source>X = %1</source>
        <translation>X = %1</translation>
    </message>
    <message>
        <source>Y = %1</source>
        <translation>Y = %1</translation>
    </message>
    <message>
        <source>Z = %1</source>
        <translation>Z = %1</translation>
    </message>
    <message>
        <source>ON</source>
        <translation>ON</translation>
    </message>
</context>
<context>
    <name>ProfileWin</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Profiles</translation>
    </message>
    <message>
        <source>FileName</source>
        <translation>FileName</translation>
    </message>
    <message>
        <source>Zones</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>Zone Name:</source>
        <translation>Zone Name:</translation>
    </message>
    <message>
        <source>Color:</source>
        <translation>Color:</translation>
    </message>
    <message>
        <source>Inner Diameter:</source>
        <translation>Inner Diameter:</translation>
    </message>
    <message>
        <source>um</source>
        <translation>um</translation>
    </message>
    <message>
        <source>Outer Diameter:</source>
        <translation>Outer Diameter:</translation>
    </message>
    <message>
        <source>Defects</source>
        <translation>Defects</translation>
    </message>
    <message>
        <source>Fail if more than </source>
        <translation>Fail if more than </translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Scratches</source>
        <translation>Scratches</translation>
    </message>
    <message>
        <source>Add</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>Remove</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>Update</translation>
    </message>
    <message>
        <source>Cladding Diamerter (um):</source>
        <translation>Cladding Diamerter (um):</translation>
    </message>
    <message>
        <source>125</source>
        <translation>125</translation>
    </message>
    <message>
        <source>Core Diamerter (um):</source>
        <translation>Core Diamerter (um):</translation>
    </message>
    <message>
        <source>Single Mode (9.0)</source>
        <translation>Single Mode (9.0)</translation>
    </message>
    <message>
        <source>Multi Mode (50.0)</source>
        <translation>Multi Mode (50.0)</translation>
    </message>
    <message>
        <source>Multi Mode (62.5)</source>
        <translation>Multi Mode (62.5)</translation>
    </message>
    <message>
        <source>Find Scratches</source>
        <translation>Find Scratches</translation>
    </message>
    <message>
        <source>Find Dark Scratches</source>
        <translation>Find Dark Scratches</translation>
    </message>
    <message>
        <source>Sensitivity</source>
        <translation>Sensitivity</translation>
    </message>
    <message>
        <source>Dirt</source>
        <translation>Dirt</translation>
    </message>
    <message>
        <source>1</source>
        <translation>1</translation>
    </message>
    <message>
        <source>Chip</source>
        <translation>Chip</translation>
    </message>
    <message>
        <source>Ferrule</source>
        <translation>Ferrule</translation>
    </message>
    <message>
        <source>Scratch</source>
        <translation>Scratch</translation>
    </message>
    <message>
        <source>Select Color</source>
        <translation>Select Color</translation>
    </message>
</context>
<context>
    <name>ReportsWin</name>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>Claddings</source>
        <translation>Claddings</translation>
    </message>
    <message>
        <source>Particles</source>
        <translation>Particles</translation>
    </message>
    <message>
        <source>Scratches</source>
        <translation>Scratches</translation>
    </message>
    <message>
        <source>Feature ID</source>
        <translation>Feature ID</translation>
    </message>
    <message>
        <source>Cladding ID</source>
        <translation>Cladding ID</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Zone Name</source>
        <translation>Zone Name</translation>
    </message>
    <message>
        <source>Area (um)</source>
        <translation>Area (um)</translation>
    </message>
    <message>
        <source>Diameter (um)</source>
        <translation>Diameter (um)</translation>
    </message>
    <message>
        <source>CenterX</source>
        <translation>CenterX</translation>
    </message>
    <message>
        <source>CenterY</source>
        <translation>CenterY</translation>
    </message>
    <message>
        <source>Length (um)</source>
        <translation>Length (um)</translation>
    </message>
</context>
<context>
    <name>StartupWin</name>
    <message>
        <source>Instrument Mode</source>
        <translation>Instrument Mode</translation>
    </message>
    <message>
        <source>Configuration Setup</source>
        <translation>Configuration Setup</translation>
    </message>
    <message>
        <source>DUT AWARE Mode</source>
        <translation>DUT AWARE Mode</translation>
    </message>
    <message>
        <source>Start new test script</source>
        <translation>Start new test script</translation>
    </message>
    <message>
        <source>Database</source>
        <translation>Database</translation>
    </message>
    <message>
        <source>Using SQ
database</source>
        <translation>Using SQ
database</translation>
    </message>
    <message>
        <source>Reports</source>
        <translation>Reports</translation>
    </message>
    <message>
        <source>Test Results</source>
        <translation>Test Results</translation>
    </message>
    <message>
        <source>Profiles</source>
        <translation>Profiles</translation>
    </message>
    <message>
        <source>Access Level</source>
        <translation>Access Level</translation>
    </message>
    <message>
        <source>Logged in as User</source>
        <translation>Logged in as User</translation>
    </message>
    <message>
        <source>DUT Mode</source>
        <translation>DUT Mode</translation>
    </message>
    <message>
        <source>Using SQL
database</source>
        <translation>Using SQL
database</translation>
    </message>
    <message>
        <source>Motor
Control</source>
        <translation>Motor
Control</translation>
    </message>
    <message>
        <source>Enter Supervisor Password</source>
        <translation>Enter Supervisor Password</translation>
    </message>
    <message>
        <source>Form</source>
        <translation>Form</translation>
    </message>
    <message>
        <source>GlintraxAPEX</source>
        <translation>GlintraxAPEX</translation>
    </message>
</context>
<context>
    <name>VerdictBanner</name>
    <message>
        <source>TEST PASS</source>
        <translation>TEST PASS</translation>
    </message>
    <message>
        <source>TEST FAIL</source>
        <translation>TEST FAIL</translation>
    </message>
    <message>
        <source>TEST %1</source>
        <translation>TEST %1</translation>
    </message>
    <message>
        <source>Inspection Error
Check Configuration</source>
        <translation>Inspection Error
Check Configuration</translation>
    </message>
    <message>
        <source>Instrument link lost: %1
Trying again ...</source>
        <translation>Instrument link lost: %1
Trying again ...</translation>
    </message>
    <message>
        <source>Inspection Error
Reinsert tip</source>
        <translation>Inspection Error
Reinsert tip</translation>
    </message>
    <message>
        <source>SCPI Connection Error</source>
        <translation>SCPI Connection Error</translation>
    </message>
    <message>
        <source>No Tip Attached</source>
        <translation>No Tip Attached</translation>
    </message>
    <message>
        <source>Invalid results</source>
        <translation>Invalid results</translation>
    </message>
    <message>
        <source>Test aborted</source>
        <translation>Test aborted</translation>
    </message>
    <message>
        <source>Unit has stopped working
Reboot device</source>
        <translation>Unit has stopped working
Reboot device</translation>
    </message>
</context>
<context>
    <name>cDatabase</name>
    <message>
        <source>Invalid host address</source>
        <translation>Invalid host address</translation>
    </message>
    <message>
        <source>Could not ping host machine</source>
        <translation>Could not ping host machine</translation>
    </message>
    <message>
        <source>Unknown database</source>
        <translation>Unknown database</translation>
    </message>
    <message>
        <source>Invalid database name</source>
        <translation>Invalid database name</translation>
    </message>
    <message>
        <source>Error querying database revision</source>
        <translation>Error querying database revision</translation>
    </message>
</context>
<context>
    <name>cTrace</name>
    <message>
        <source>Could not write trace to file</source>
        <translation>Could not write trace to file</translation>
    </message>
</context>
<context>
    <name>cTraces</name>
    <message>
        <source>Traces</source>
        <translation>Traces</translation>
    </message>
    <message>
        <source>No reference trace, need to scan a reference trace.</source>
        <translation>No reference trace, need to scan a reference trace.</translation>
    </message>
    <message>
        <source>Invalid trace index</source>
        <translation>Invalid trace index</translation>
    </message>
</context>
<context>
    <name>talFastPlot</name>
    <message>
        <source>Frequency</source>
        <translation>Frequency</translation>
    </message>
    <message>
        <source>Intensity</source>
        <translation>Intensity</translation>
    </message>
    <message>
        <source># of Pixels</source>
        <translation># of Pixels</translation>
    </message>
</context>
<context>
    <name>talMessageBox</name>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Exit</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
</context>
<context>
    <name>wKeyboard</name>
    <message>
        <source>Must be a valid number.</source>
        <translation>Must be a valid number.</translation>
    </message>
    <message>
        <source>Must be a valid positive number.</source>
        <translation>Must be a valid positive number.</translation>
    </message>
    <message>
        <source>Invalid IP Address.</source>
        <translation>Invalid IP Address.</translation>
    </message>
</context>
</TS>
