# What the program is called and which version it is. The Windows version block and manifest, and the
# organisation and application names the host gives Qt, all come from here. Company and product also name
# the application-support folder ("com.orvane/kelvu_client"): changing them moves every user's data.
set(KELVU_COMPANY_NAME "com.orvane")
set(KELVU_PRODUCT_NAME "kelvu_client")
set(KELVU_VERSION 1.6.1.57)
set(KELVU_LEGAL_NOTICE "Copyright (C) The Kelvu Client developers. All rights reserved.")
